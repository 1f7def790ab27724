/*
 * Sets a control's tooltip through SetCtrlAttribute, and refuses any other attribute with
 * UIE_INVALID_ATTRIBUTE.
 */
#include "platform/toolbox/toolbox.h"

#include "platform/ui/ui.h"

int SetCtrlToolTipAttribute(int panel, int control, int attribute, const char* value) {
    if (attribute != ATTR_TOOLTIP_TEXT)
        return UIE_INVALID_ATTRIBUTE;
    return SetCtrlAttribute(panel, control, ATTR_TOOLTIP_TEXT, value);
}
