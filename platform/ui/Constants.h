// The familiar numeric constants of message boxes, forms, mouse pointers and the common dialog,
// with their original values, so code written against them reads and compares as it always did.
#pragma once

namespace ui
{

// Message box buttons, icons and default button (add them together).
enum : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
    vbDefaultButton4 = 768,
    vbApplicationModal = 0,
    vbSystemModal = 4096,
    vbMsgBoxHelpButton = 16384,
    vbMsgBoxSetForeground = 65536,
    vbMsgBoxRight = 524288,
    vbMsgBoxRtlReading = 1048576,
};

// Message box answers.
enum : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// Form showing.
enum : int { vbModeless = 0, vbModal = 1 };

// Why a form is being unloaded (the UnloadMode of Form_QueryUnload).
enum : int {
    vbFormControlMenu = 0, // the user closed the window
    vbFormCode = 1,        // the code unloaded it
    vbAppWindows = 2,      // the session is ending
    vbAppTaskManager = 3,
    vbFormMDIForm = 4, // its MDI frame is closing
    vbFormOwner = 5,
};

// Mouse pointers.
enum : int {
    vbDefault = 0,
    vbArrow = 1,
    vbCrosshair = 2,
    vbIbeam = 3,
    vbIconPointer = 4,
    vbSizePointer = 5,
    vbSizeNESW = 6,
    vbSizeNS = 7,
    vbSizeNWSE = 8,
    vbSizeWE = 9,
    vbUpArrow = 10,
    vbHourglass = 11,
    vbNoDrop = 12,
    vbArrowHourglass = 13,
    vbArrowQuestion = 14,
    vbSizeAll = 15,
    vbCustom = 99,
};

// Common dialog: file dialog flags.
enum : long {
    cdlOFNReadOnly = 0x1,
    cdlOFNOverwritePrompt = 0x2,
    cdlOFNHideReadOnly = 0x4,
    cdlOFNNoChangeDir = 0x8,
    cdlOFNHelpButton = 0x10,
    cdlOFNNoValidate = 0x100,
    cdlOFNAllowMultiselect = 0x200,
    cdlOFNExtensionDifferent = 0x400,
    cdlOFNPathMustExist = 0x800,
    cdlOFNFileMustExist = 0x1000,
    cdlOFNCreatePrompt = 0x2000,
    cdlOFNShareAware = 0x4000,
    cdlOFNNoReadOnlyReturn = 0x8000,
    cdlOFNNoLongNames = 0x40000,
    cdlOFNExplorer = 0x80000,
    cdlOFNNoDereferenceLinks = 0x100000,
    cdlOFNLongNames = 0x200000,
};

// Common dialog: colour dialog flags.
enum : long {
    cdlCCRGBInit = 0x1,
    cdlCCFullOpen = 0x2,
    cdlCCPreventFullOpen = 0x4,
    cdlCCHelpButton = 0x8,
};

// Common dialog: font dialog flags.
enum : long {
    cdlCFScreenFonts = 0x1,
    cdlCFPrinterFonts = 0x2,
    cdlCFBoth = 0x3,
    cdlCFHelpButton = 0x4,
    cdlCFEffects = 0x100,
    cdlCFApply = 0x200,
    cdlCFANSIOnly = 0x400,
    cdlCFNoVectorFonts = 0x800,
    cdlCFNoSimulations = 0x1000,
    cdlCFLimitSize = 0x2000,
    cdlCFFixedPitchOnly = 0x4000,
    cdlCFWYSIWYG = 0x8000,
    cdlCFForceFontExist = 0x10000,
    cdlCFScalableOnly = 0x20000,
    cdlCFTTOnly = 0x40000,
    cdlCFNoFaceSel = 0x80000,
    cdlCFNoStyleSel = 0x100000,
    cdlCFNoSizeSel = 0x200000,
};

// Common dialog: printer dialog flags.
enum : long {
    cdlPDAllPages = 0x0,
    cdlPDSelection = 0x1,
    cdlPDPageNums = 0x2,
    cdlPDNoSelection = 0x4,
    cdlPDNoPageNums = 0x8,
    cdlPDCollate = 0x10,
    cdlPDPrintToFile = 0x20,
    cdlPDPrintSetup = 0x40,
    cdlPDNoWarning = 0x80,
    cdlPDReturnDC = 0x100,
    cdlPDReturnIC = 0x200,
    cdlPDReturnDefault = 0x400,
    cdlPDHelpButton = 0x800,
    cdlPDUseDevModeCopies = 0x40000,
    cdlPDUseDevModeCopiesAndCollate = 0x40000,
    cdlPDDisablePrintToFile = 0x80000,
    cdlPDHidePrintToFile = 0x100000,
};

// Common dialog: printer orientation.
enum : int { cdlPortrait = 1, cdlLandscape = 2 };

// Common dialog: help commands.
enum : int {
    cdlHelpContext = 0x1,
    cdlHelpQuit = 0x2,
    cdlHelpIndex = 0x3,
    cdlHelpContents = 0x3,
    cdlHelpHelpOnHelp = 0x4,
    cdlHelpSetIndex = 0x5,
    cdlHelpSetContents = 0x5,
    cdlHelpContextPopup = 0x8,
    cdlHelpForceFile = 0x9,
    cdlHelpKey = 0x101,
    cdlHelpCommandHelp = 0x102,
    cdlHelpPartialKey = 0x105,
};

// Common dialog errors.
enum : int {
    cdlCancel = 32755,
    cdlBufferTooSmall = 20476,
    cdlNoDefaultPrn = 28663,
};

// A colour as the program stores it: red in the low byte, then green, then blue.
constexpr long RGB(int r, int g, int b)
{
    return long(r & 0xFF) | (long(g & 0xFF) << 8) | (long(b & 0xFF) << 16);
}

} // namespace ui
