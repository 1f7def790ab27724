// A program's delivered resource file read as the JSON it is, for tests that check what it
// holds: its panels, controls and the callback names it binds.
#pragma once

#include <QJsonObject>
#include <set>
#include <string>

namespace mirx_test {

// The path of the file name beside the test binary, where the build delivers it.
std::string DeliveredFile(const std::string& name);
// The delivered resource file name; a file that cannot be read fails the test.
QJsonObject LoadResourceFile(const std::string& name);
// The panel of that resource number, the control of that ID; empty when there is none.
QJsonObject FindPanel(const QJsonObject& uir, int resource);
QJsonObject FindControl(const QJsonObject& panel, int id);
// The file's text without the panel of that resource number, for a start that fails part way.
std::string WithoutPanel(const QJsonObject& uir, int resource);
// Every callback name the file gives, to panels and controls alike.
std::set<std::string> CallbackNames(const QJsonObject& uir);

}  // namespace mirx_test
