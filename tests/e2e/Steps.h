// Steps that several scenario files share: finding the program's dialogs and controls, the
// sample photographs, the picture's place on the canvas, getting to a keyed photograph and
// reading its matte, the engine's own result for comparison, and writing the document out
// through the save dialog.
#pragma once

#include "Editor.h"
#include "engine/BlueMatting.h"
#include "imaging/LPImage.h"
#include "lpimg/LPImageCodec.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace e2e {

const int kWorkspaceId = 0xE900;
const int kToolBoxId = 20482;
const int kModeButton = 20481;
const int kMatteButton = 20502;
// The canvas's colour around the picture, and the zoom label's strip along its bottom edge.
const DWORD kCanvasBack = 0x404040;
const int kLabelHeight = 17;
const int kFrame = 2;
// The background picker: the first cell of the tool box's grid in the single-colour method.
const POINT kPickerCell = {14, 84};
const char kProgressText[] = "处理中...如果操作支持中断，可按ESC取消";
const char kDiscardQuestion[] = "此操作将放弃现在的编辑结果，继续吗？";
// A point of the sample photograph's backdrop, in per cent of its size (top left, away from
// the subject's hair).
const int kBackdropX = 12, kBackdropY = 12;
// The small sample photograph, shown at 100 %, and the picker's point on its backdrop.
const int kSmallW = 320, kSmallH = 240;
const POINT kSmallPick = {kSmallW * kBackdropX / 100, kSmallH * kBackdropY / 100};

std::string Backslashed(std::string s);
// The sample photograph drawn by the build at that size ("320x240").
std::string Photo(const char* size);
bool CopyFileTo(const std::string& from, const std::string& to);
std::vector<unsigned char> Bytes(const std::string& path);

// ---- windows ----

// A visible window with that id anywhere below top.
HWND Descendant(HWND top, int id);
// The program's dialog that shows a control with that id, waited for up to ms.
HWND WaitForDialogWith(Editor& ed, int id, DWORD ms);
bool Gone(HWND h);
// A click in the middle of the window, its top-level window brought to the front first.
bool ClickWindow(Editor& ed, HWND h);
HWND Workspace(Editor& ed);
HWND ToolBox(Editor& ed);
// What a dialog says: the texts of its static and edit controls and the items of its lists.
std::string DialogTexts(HWND dlg);
// The help page the program shows now and then ("动态提示"), answered with its OK button.
bool AnswerHelpPage(Editor& ed, DWORD ms);
// The open dialog with multiple selection: the folder typed first, then the names in quotes.
bool AnswerMultiFileDialog(Editor& ed, const std::string& folder, const std::vector<std::string>& names);

// ---- the picture on the canvas ----

// Where the picture lies on the canvas (client coordinates): the box of what is not the
// canvas's background, inside the canvas's frame and above the zoom label's strip.
RECT PictureBox(const Shot& s);
// Waits until the canvas shows a picture of w x h at 100 % where it stays; its box in *pBox.
::testing::AssertionResult ShowsAtFullSize(Editor& ed, int w, int h, RECT* pBox);
// The grey levels of the picture's box: the matte in the matte preview.
std::vector<int> GreyLevels(const Shot& s, const RECT& box);
bool IsGrey(const Shot& s, const RECT& box);

// ---- the engine's own result ----

struct EngineRun {
    CLPImage photo;
    CLPImage result;
    std::vector<int> matte;  // the alpha squared, as the picker keeps it
};

// The mean of the four pixels the background picker reads at p.
CPixel PickedKey(const CLPImage& img, POINT p);
// The single-colour pane's parameters as they are before the user touches them.
BlueMattingParams PaneDefaults(CPixel key, int tolerance);
// The engine run on the photograph at path; with bBorderKey on the key its border gives.
::testing::AssertionResult RunEngine(const std::string& path, const BlueMattingParams* params, EngineRun* run,
                                     bool bBorderKey = false);
// Whether two mattes agree within tolerance on all but a few pixels.
::testing::AssertionResult SameMatte(const std::vector<int>& got, const std::vector<int>& want, int tolerance);
// The alpha channel of a picture, row by row.
std::vector<int> Alphas(const CLPImage& img);

// ---- getting to a keyed photograph ----

// The editor started with the photograph on its command line, shown at 100 %.
::testing::AssertionResult StartWithPhoto(Editor& ed, const std::string& photo, int w, int h, RECT* pBox);
// The mouse on a spot of the tool box without a tool or a button, where no tip shows.
void MoveToEmptyToolBoxSpot(Editor& ed);
// The tool box's mode button, then a method of the chooser; the chooser is gone afterwards.
::testing::AssertionResult ChooseMethod(Editor& ed, int button);
// Single-colour method chosen and its help page answered, the background picker taken.
::testing::AssertionResult StartSingleColour(Editor& ed);
// A click of the picker at the image point p of the picture whose box is box.
void ClickImagePoint(Editor& ed, const RECT& box, POINT p);
// The keying's end: the check-result help page, answered.
::testing::AssertionResult KeyingEnds(Editor& ed, DWORD ms);
// The matte preview (the tool box's matte button) read off the canvas.
::testing::AssertionResult ReadMatte(Editor& ed, const RECT& box, std::vector<int>* matte, const char* state);
// The small sample photograph keyed by one click, its matte read from the screen.
::testing::AssertionResult KeyOnce(Editor& ed, RECT* pBox, std::vector<int>* pMatte);
// The engine's matte for the small sample photograph keyed by one click at kSmallPick.
::testing::AssertionResult EngineMatteOfOneClick(std::vector<int>* matte);

// ---- leaving ----

// Ends the program as a user does, by closing its frame, and answers Yes to whatever it asks
// on the way (a changed document, a cut-out not kept). Answers whether it ended by itself.
bool CloseAnsweringYes(Editor& ed, DWORD ms = 15000);

// ---- writing the document out ----

// The program's dialog with that caption, waited for.
HWND WaitForDialog(Editor& ed, const char* caption, DWORD ms = 10000);
// Clicks into an edit of a dialog and types over whatever it held.
void TypeInto(Editor& ed, HWND dlg, int id, const char* text);
// How the save dialog is brought up: Ctrl+S (edit mode), the tool bar's save button (also in
// cut-out mode, which has no File menu and leaves Ctrl+S alone), or the Layer menu's "导出图层到
// 文件" (the current layer alone, the only way to PNG and PSD for a one-layer document).
enum SaveBy { kCtrlS, kToolBarSave, kLayerExport };
// The save dialog, its button (IDC_SAVE_PNG...) and the file dialog answered with path; for
// JPEG the quality dialog is confirmed as it stands. Waits until the file is there and no
// longer grows and the save dialog has gone.
::testing::AssertionResult SaveThrough(Editor& ed, int button, const std::string& path, SaveBy by = kCtrlS);
// A picture file read back by the program's codec library.
::testing::AssertionResult LoadPicture(const std::string& path, CLPImage* img);
// The 0x00RRGGBB colour of a picture's pixel.
DWORD Rgb(const CLPImage& img, int x, int y);
// Whether two colours differ in no channel by more than tolerance.
bool Near(DWORD a, DWORD b, int tolerance);
// The colour of the quarters picture of w x h (Pictures.h) at (x, y); false within margin of
// where its quarters meet, where resampling or compression blends them.
bool QuarterAt(int w, int h, int x, int y, int margin, DWORD* pColour);
// Whether each pixel of img is within tolerance of want(x, y, &colour); a pixel for which want
// answers false is not looked at. Says how many and which first are not.
::testing::AssertionResult PixelsAre(const CLPImage& img, const std::function<bool(int, int, DWORD*)>& want,
                                     int tolerance);

// ---- the tool box's tools ----

// The text of the status bar's first pane, where the tool box names the tool under the mouse.
std::string StatusText(Editor& ed);
// The middle of the tool box's cell (tool box client coordinates) of the tool whose name the
// status bar shows while the mouse is over it, found by moving the mouse over the cells of the
// grid that starts at gridTop (75; 95 in the contour method); (-1, -1) when none shows it.
POINT FindToolCell(Editor& ed, const char* name, int gridTop = 75);
// That tool taken by a click on its cell.
::testing::AssertionResult TakeTool(Editor& ed, const char* name, int gridTop = 75);

}  // namespace e2e

namespace e2e {

// ---- the selection the user keeps ----

// The document's selection as the save dialog writes it into a project (name.flpd in the
// scenario's folder), read back into sel; sel is left empty when the project holds none.
::testing::AssertionResult SavedSelection(Editor& ed, const char* name, CLPChannel* sel);

}  // namespace e2e

namespace e2e {

// ---- starting with a picture or a project, and what the document writes ----

// The editor started with quarters.bmp (w x h) on its command line, the picture on its canvas.
::testing::AssertionResult StartWithQuarters(Editor& ed, int w, int h);
// The editor started empty and the project (or picture) at path opened through Ctrl+O; the
// start-up tick may take the activation once more, so the key is given again then.
::testing::AssertionResult OpenThroughCtrlO(Editor& ed, const std::string& path);
// The document as the save dialog writes it, flattened into name.bmp in the scenario's folder
// and read back. Right after a dialog the frame may not have the keys back yet (the first
// Ctrl+S is sometimes lost under Wine): the save is asked for once more then.
::testing::AssertionResult WrittenBmp(Editor& ed, const char* name, CLPImage* img);

}  // namespace e2e

namespace e2e {

// ---- a layered project to move things on ----

// A smooth picture of w x h (blue rising to the right, green downwards, opaque), so that any
// pixel out of its place shows.
CPixel SmoothPixel(int w, int h, int x, int y);
// A project of that picture; with red, a second layer filled with kRed lying at that rectangle,
// the current layer.
::testing::AssertionResult WriteSmoothProject(const std::string& path, int w, int h, const RECT* red);
// The screen point of an image point of a picture shown at 100 % in box on the canvas.
POINT ScreenPoint(Editor& ed, const RECT& box, POINT p);

}  // namespace e2e
