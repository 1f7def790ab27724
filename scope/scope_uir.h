// Panels and controls of "MIRX-Scope-V324.uir". Every number the program addresses is named
// here and nowhere else; a test checks each entry of kScopeControls against the resource file.
#pragma once

// Name of the resource file whose panels and controls the numbers below address, and against which
// the test compares kScopeControls.
inline constexpr const char* kScopeUirFile = "MIRX-Scope-V324.uir";

// Resource numbers of the six panels.
inline constexpr int RES_CALIB = 1;
// The six panel numbers run from 1 to 6 in the alphabetical order of their names. PanelOfResource
// maps each one to the handle of its loaded panel, and any other number gives 0.
inline constexpr int RES_CONNECT = 2;
inline constexpr int RES_DIAG = 3;
inline constexpr int RES_MAIN = 4;
inline constexpr int RES_PARA1 = 5;
inline constexpr int RES_PARA2 = 6;

// Main panel.
inline constexpr int MAIN_STOP = 3;
// Control numbers are unique only within their panel: MAIN_STOP and PARA2_VTHD, for instance, are
// both 3. A control number therefore always has to travel with its resource number, as it does in
// kScopeControls.
inline constexpr int MAIN_RUN = 4;
inline constexpr int MAIN_VIDEO = 5;
inline constexpr int MAIN_SEND = 6;
inline constexpr int MAIN_GET = 7;
inline constexpr int MAIN_RAM = 8;
inline constexpr int MAIN_EEPROM = 9;
inline constexpr int MAIN_DATAFILE = 10;
inline constexpr int MAIN_TOGG_PARA1 = 11;
inline constexpr int MAIN_TOGG_DIAG = 12;
inline constexpr int MAIN_TOGG_PARA2 = 13;
inline constexpr int MAIN_TOGG_CALIB = 14;
inline constexpr int MAIN_EBEG = 15;
inline constexpr int MAIN_EEND = 16;
// Gaps in the numbering (such as 17, 23, 24 and 26 on the main panel) are controls the program
// never addresses by number, so they have no name here.
inline constexpr int MAIN_ANALOG = 18;
inline constexpr int MAIN_ANALOG_MAX = 19;
inline constexpr int MAIN_COMPORT = 20;
inline constexpr int MAIN_ANALOG_MIN = 21;
inline constexpr int MAIN_RESET = 22;
inline constexpr int MAIN_ANALOG_GROUP = 25;
inline constexpr int MAIN_VALUE_MM = 27;
inline constexpr int MAIN_VALUE_PX = 28;
inline constexpr int MAIN_TOL_UP_MM = 29;
inline constexpr int MAIN_TOL_LO_MM = 30;
inline constexpr int MAIN_EDGE1 = 31;
inline constexpr int MAIN_EDGE2 = 32;
inline constexpr int MAIN_TITLE_DECO = 33;
inline constexpr int MAIN_STATUS = 34;
inline constexpr int MAIN_DATA_GRAPH = 35;
inline constexpr int MAIN_VIDEO_GRAPH = 36;
inline constexpr int MAIN_MEAS_GRAPH = 37;
inline constexpr int MAIN_LOGO = 38;
inline constexpr int MAIN_ROLL_GRAPH = 39;
// The two help texts carry callbacks of their own in kScopeControls, unlike the other text
// messages on this panel.
inline constexpr int MAIN_HELPTEXT1 = 41;
inline constexpr int MAIN_HELPTEXT2 = 42;
inline constexpr int MAIN_RAW = 43;
inline constexpr int MAIN_ZOOM = 44;
inline constexpr int MAIN_CONNECT = 45;
inline constexpr int MAIN_LED_DIAG = 46;
inline constexpr int MAIN_LED_OUT1 = 47;
inline constexpr int MAIN_LED_OUT0 = 48;

// Parameter panel I.
inline constexpr int PARA1_EVALMODE = 4;
inline constexpr int PARA1_TOL_LO = 5;
inline constexpr int PARA1_TRIGMODE = 6;
inline constexpr int PARA1_POLARITY = 7;
inline constexpr int PARA1_ZOOMMODE = 8;
inline constexpr int PARA1_AVERAGE = 9;
inline constexpr int PARA1_ANAMODE = 10;
inline constexpr int PARA1_TOL_UP = 11;

// Parameter panel II.
inline constexpr int PARA2_POWER = 2;
// The numbers of parameter panel II start at 2, while those of every other panel start at 3 or
// higher.
inline constexpr int PARA2_VTHD = 3;
inline constexpr int PARA2_VTHDMODE = 4;
inline constexpr int PARA2_SAVE_VTHD = 5;
inline constexpr int PARA2_FILTER = 6;
inline constexpr int PARA2_LINCORR = 7;
inline constexpr int PARA2_TEACHVAL = 8;
inline constexpr int PARA2_DATA64TYPE = 9;
inline constexpr int PARA2_TEACH = 10;

// Diagnostics panel.
inline constexpr int DIAG_PAPER_AUTO = 3;
// DIAG_BITS_HI through DIAG_BITS_LO occupy 9 to 15 in a row, with the bit number in the names
// falling as the control number rises.
inline constexpr int DIAG_PAPER_FIX = 4;
inline constexpr int DIAG_VLOWLIMIT = 5;
inline constexpr int DIAG_PAPERMODE = 6;
inline constexpr int DIAG_VHEIGHT = 8;
inline constexpr int DIAG_BITS_HI = 9;
inline constexpr int DIAG_BIT8 = 10;
inline constexpr int DIAG_BIT7 = 11;
inline constexpr int DIAG_BIT6 = 12;
inline constexpr int DIAG_BIT5 = 13;
inline constexpr int DIAG_BIT4 = 14;
inline constexpr int DIAG_BITS_LO = 15;
inline constexpr int DIAG_PAPER_ANALOG = 16;
inline constexpr int DIAG_CHK_VLOW = 18;
inline constexpr int DIAG_CHK_EDGE = 19;
inline constexpr int DIAG_RES_VLOW = 22;
inline constexpr int DIAG_RES_EDGE = 23;

// Calibration panel.
inline constexpr int CALIB_UMOFFSET = 3;
// The two calibration values are listed with data type "float" in kScopeControls.
inline constexpr int CALIB_UMSLOPE = 4;
inline constexpr int CALIB_HWINFO = 8;
inline constexpr int CALIB_WRITE_XFLASH = 10;
inline constexpr int CALIB_READ_XFLASH = 11;
inline constexpr int CALIB_FILE = 12;
// The picture button that selects a calibration file is the only control here with a stated enable
// condition.
inline constexpr int CALIB_SELECT_FILE = 13;  // enabled only in the service state

// Connect popup.
inline constexpr int CONNECT_BAUD = 3;
// The connect popup has its own numbering, independent of the main panel's MAIN_CONNECT toggle and
// MAIN_COMPORT field.
inline constexpr int CONNECT_IPADDR = 4;
inline constexpr int CONNECT_CHANGE_BAUD = 5;
inline constexpr int CONNECT_COMPORT = 6;
inline constexpr int CONNECT_STATUS = 7;
inline constexpr int CONNECT_ACCEPT = 8;
inline constexpr int CONNECT_DISCARD = 10;
inline constexpr int CONNECT_TRY = 11;
inline constexpr int CONNECT_HELPTEXT3 = 12;

// What each addressed control must be in the resource file: its kind, the data type of its value
// ("" where it holds none) and its callback ("" for none).
struct ScopeControl {
    // One of the RES_ panel numbers above.
    int resource;
    // Control number within that panel; it identifies a control only together with resource.
    int control;
    // Kind of control as the resource file names it, for example "ring", "numeric" or
    // "command_button".
    const char* kind;
    // Value type the control must hold; buttons, graphs, pictures and decorations carry "".
    const char* dataType;
    // Callback name the resource file must attach, or "" where the control has none.
    const char* callback;
};

// Each control constant above appears in exactly one entry. Entries are grouped by panel but need
// not follow control order, as the calibration group shows. A newly named control needs an entry
// here, or the test does not cover it.
inline constexpr ScopeControl kScopeControls[] = {
    {RES_MAIN, MAIN_STOP, "command_button", "", "CC_BTNStop"},
    {RES_MAIN, MAIN_RUN, "command_button", "", "CC_BTNRun"},
    {RES_MAIN, MAIN_VIDEO, "command_button", "", "CC_BTNVideo"},
    {RES_MAIN, MAIN_SEND, "command_button", "", "CC_BTNSend"},
    {RES_MAIN, MAIN_GET, "command_button", "", "CC_BTNGet"},
    {RES_MAIN, MAIN_RAM, "radio_button", "int", "CC_RBTRam"},
    {RES_MAIN, MAIN_EEPROM, "radio_button", "int", "CC_RBTEeprom"},
    {RES_MAIN, MAIN_DATAFILE, "radio_button", "int", "CC_RBTFile"},
    {RES_MAIN, MAIN_TOGG_PARA1, "toggle_button", "int", "CC_TOGGBTN_Para1"},
    {RES_MAIN, MAIN_TOGG_DIAG, "toggle_button", "int", "CC_TOGGBTN_Diagnostics"},
    {RES_MAIN, MAIN_TOGG_PARA2, "toggle_button", "int", "CC_TOGGBTN_Para2"},
    {RES_MAIN, MAIN_TOGG_CALIB, "toggle_button", "int", "CC_TOGGBTN_Calib"},
    {RES_MAIN, MAIN_EBEG, "numeric", "u16", "CC_NEDITEdgeLeft"},
    {RES_MAIN, MAIN_EEND, "numeric", "u16", "CC_NEDITEdgeRight"},
    {RES_MAIN, MAIN_ANALOG, "numeric", "int", ""},
    {RES_MAIN, MAIN_ANALOG_MAX, "numeric", "u16", ""},
    {RES_MAIN, MAIN_COMPORT, "numeric", "u16", ""},
    {RES_MAIN, MAIN_ANALOG_MIN, "numeric", "u16", ""},
    {RES_MAIN, MAIN_RESET, "command_button", "", "CC_ButtonReset"},
    {RES_MAIN, MAIN_ANALOG_GROUP, "text_message", "string", ""},
    {RES_MAIN, MAIN_VALUE_MM, "numeric", "double", ""},
    {RES_MAIN, MAIN_VALUE_PX, "numeric", "int", ""},
    {RES_MAIN, MAIN_TOL_UP_MM, "numeric", "double", ""},
    {RES_MAIN, MAIN_TOL_LO_MM, "numeric", "double", ""},
    {RES_MAIN, MAIN_EDGE1, "numeric", "u16", ""},
    {RES_MAIN, MAIN_EDGE2, "numeric", "u16", ""},
    {RES_MAIN, MAIN_TITLE_DECO, "decoration", "", ""},
    {RES_MAIN, MAIN_STATUS, "string", "string", ""},
    {RES_MAIN, MAIN_DATA_GRAPH, "graph", "", "CC_GRAPHData"},
    {RES_MAIN, MAIN_VIDEO_GRAPH, "graph", "", "CC_GRAPHVideo"},
    {RES_MAIN, MAIN_MEAS_GRAPH, "graph", "", ""},
    {RES_MAIN, MAIN_LOGO, "picture", "", ""},
    {RES_MAIN, MAIN_ROLL_GRAPH, "strip_chart", "", "CC_GRAPHRaw"},
    {RES_MAIN, MAIN_HELPTEXT1, "text_message", "string", "CC_HelpText1"},
    {RES_MAIN, MAIN_HELPTEXT2, "text_message", "string", "CC_HelpText2"},
    {RES_MAIN, MAIN_RAW, "toggle_button", "int", "CC_TOGGButtonRaw"},
    {RES_MAIN, MAIN_ZOOM, "toggle_button", "int", "CC_TOGGButtonZoom"},
    {RES_MAIN, MAIN_CONNECT, "toggle_button", "int", "CC_TOGGBTNConnect"},
    {RES_MAIN, MAIN_LED_DIAG, "led", "int", ""},
    {RES_MAIN, MAIN_LED_OUT1, "led", "int", ""},
    {RES_MAIN, MAIN_LED_OUT0, "led", "int", ""},

    {RES_PARA1, PARA1_EVALMODE, "ring", "u16", "CC_DROPevalmode"},
    {RES_PARA1, PARA1_TOL_LO, "numeric", "u16", "CC_NEDITTolerance"},
    {RES_PARA1, PARA1_TRIGMODE, "ring", "u16", "CC_DROP_TrigMode"},
    {RES_PARA1, PARA1_POLARITY, "ring", "u16", "CC_DROPpolarity"},
    {RES_PARA1, PARA1_ZOOMMODE, "ring", "u16", "CC_DROPzoomMode"},
    {RES_PARA1, PARA1_AVERAGE, "ring", "u16", "CC_DROPaverage"},
    {RES_PARA1, PARA1_ANAMODE, "ring", "u16", "CC_DROPanaMode"},
    {RES_PARA1, PARA1_TOL_UP, "numeric", "u16", "CC_NEDITToleranceUP"},

    {RES_PARA2, PARA2_POWER, "slider", "u16", "CC_SLIDEpower"},
    {RES_PARA2, PARA2_VTHD, "slider", "u16", "CC_SLIDEVideoThreshold"},
    {RES_PARA2, PARA2_VTHDMODE, "ring", "u16", "CC_DROPvthdmode"},
    {RES_PARA2, PARA2_SAVE_VTHD, "command_button", "", "CC_CBTNSaveThreshold"},
    {RES_PARA2, PARA2_FILTER, "ring", "u16", "CC_DROP_FilterType"},
    {RES_PARA2, PARA2_LINCORR, "ring", "u16", "CC_DROPLinearCorr"},
    {RES_PARA2, PARA2_TEACHVAL, "numeric", "u16", "CC_NEDITTeach"},
    {RES_PARA2, PARA2_DATA64TYPE, "ring", "u16", ""},
    {RES_PARA2, PARA2_TEACH, "command_button", "", "CC_ButtonTeach"},

    {RES_DIAG, DIAG_PAPER_AUTO, "numeric", "u16", ""},
    {RES_DIAG, DIAG_PAPER_FIX, "numeric", "u16", ""},
    {RES_DIAG, DIAG_VLOWLIMIT, "slider", "u16", "CC_SLIDEVideoLowLimit"},
    {RES_DIAG, DIAG_PAPERMODE, "ring", "u16", "CC_DROP_PaperTrigMode"},
    {RES_DIAG, DIAG_VHEIGHT, "numeric", "u16", ""},
    {RES_DIAG, DIAG_BITS_HI, "numeric", "u16", ""},
    {RES_DIAG, DIAG_BIT8, "numeric", "u16", ""},
    {RES_DIAG, DIAG_BIT7, "numeric", "u16", ""},
    {RES_DIAG, DIAG_BIT6, "numeric", "u16", ""},
    {RES_DIAG, DIAG_BIT5, "numeric", "u16", ""},
    {RES_DIAG, DIAG_BIT4, "numeric", "u16", ""},
    {RES_DIAG, DIAG_BITS_LO, "numeric", "u16", ""},
    {RES_DIAG, DIAG_PAPER_ANALOG, "numeric", "u16", ""},
    {RES_DIAG, DIAG_CHK_VLOW, "check_box", "int", "CC_CHECKVideoLowLimit"},
    {RES_DIAG, DIAG_CHK_EDGE, "check_box", "int", "CC_CHECKEdge"},
    {RES_DIAG, DIAG_RES_VLOW, "text_message", "string", ""},
    {RES_DIAG, DIAG_RES_EDGE, "text_message", "string", ""},

    {RES_CALIB, CALIB_UMOFFSET, "numeric", "float", ""},
    {RES_CALIB, CALIB_UMSLOPE, "numeric", "float", ""},
    {RES_CALIB, CALIB_HWINFO, "text_box", "string", "CC_TBOXCalib"},
    {RES_CALIB, CALIB_WRITE_XFLASH, "command_button", "", "CC_WriteXFLASH"},
    {RES_CALIB, CALIB_SELECT_FILE, "picture_button", "", "CC_PICBTNSelectCalibFile"},
    {RES_CALIB, CALIB_FILE, "text_box", "string", ""},
    {RES_CALIB, CALIB_READ_XFLASH, "command_button", "", "CC_ReadXFLASH"},

    {RES_CONNECT, CONNECT_BAUD, "ring", "u16", "CC_DROPBaudRate"},
    {RES_CONNECT, CONNECT_IPADDR, "string", "string", "CC_EDITIpAdress"},
    {RES_CONNECT, CONNECT_CHANGE_BAUD, "command_button", "", "CC_CBTNChangeBaudRate"},
    {RES_CONNECT, CONNECT_COMPORT, "numeric", "u16", "CC_NUMrs232comport"},
    {RES_CONNECT, CONNECT_STATUS, "string", "string", ""},
    {RES_CONNECT, CONNECT_ACCEPT, "command_button", "", "CC_CBTNAcceptComSetting"},
    {RES_CONNECT, CONNECT_DISCARD, "command_button", "", "CC_CBTNDiscardComSetting"},
    {RES_CONNECT, CONNECT_TRY, "command_button", "", "CC_CBTNTryToConnect"},
    {RES_CONNECT, CONNECT_HELPTEXT3, "text_message", "string", "CC_HelpText3"},
};
