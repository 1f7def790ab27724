// Reading and checking a resource file (the JSON of resource-format.md). Private to platform/ui.
#pragma once

#include <string>

#include "platform/ui/model.h"

namespace mirx::ui {

// Where a bare file name is found: beside the executable, else in the working directory.
std::string ResolveResourcePath(const std::string& fileName);

// Reads the file, checks all of it and fills definition with panel resourceId. Returns 0, or
// UIE_FILE_NOT_FOUND, UIE_BAD_FILE_FORMAT (malformed JSON, unknown kind or field, wrong type,
// duplicate number) or UIE_RESOURCE_NOT_FOUND, with a sentence for people in *error.
int ReadPanelDefinition(const std::string& path, int resourceId, PanelDefinition* definition,
                        std::string* error);

// The same check on text already read (fuzzing and tests).
int ParsePanelDefinition(const std::string& json, int resourceId, PanelDefinition* definition,
                         std::string* error);

// The name a resource file gives the kind ("command_button", ...).
const char* KindName(Kind kind);

}  // namespace mirx::ui
