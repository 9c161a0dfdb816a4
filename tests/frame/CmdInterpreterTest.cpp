/*
 * Drives CCmdInterpreter with command strings such as Doc_NewLayer('1') and checks what they leave
 * behind. The parser tests use an interpreter of their own or call the text helpers directly; the
 * fixture tests go through the one in the global g_AppContext, then read the document, the
 * histories, the path and the calls a fake frame has recorded. That context outlives a test, so
 * cases about the document rebuild it with MakeThreeLayers: a 6 by 4 canvas, three layers with
 * layer 2 current, and a history of one step. Tables hold the inputs and outcomes, and Capture
 * compares whole documents.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FrameTestUtil.h"
#include "canvas/ImageView.h"
#include "core/CutoutHistory.h"
#include "core/LayerHistory.h"
#include "core/ProjectFile.h"
#include "frame/CmdInterpreter.h"
#include "tests/common/TestUtil.h"
#include "tests/panels/DialogScript.h"

using namespace frametest;

namespace {

// Runs a command through the application's own interpreter. The answers the tests rely on are 0
// for a command that ran, had nothing to work on or has an unknown name, -1 for a string the
// parser refuses, and E_FAIL for a known command that was refused or failed.
int Exec(const std::string& command)
{
    return g_AppContext.m_CmdInterpreter.Execute(command.c_str());
}

// Looks a key up in the application's text table, so expected titles and messages follow the table
// instead of being spelled out here. The result is copied into a std::string and stays valid after
// later lookups.
std::string Text(const char* key)
{
    return (LPCSTR)g_AppContext.GetText(key);
}

// The fixture's pixel of layer i at (x, y) (see MakeThreeLayers).
DWORD Original(int layer, int x, int y)
{
    // The colour depends on the position, so a moved or mirrored pixel is told from its
    // neighbours: layer 1 at (1, 0) is 0x405060 + 0x010203 = 0x415263, and 0xFF415263 with its
    // alpha. The shift binds tighter than the bar, so only the alpha is moved to the top byte.
    // Offsets within a 6 by 4 layer never carry into it: the largest is 3 * 16 + 5 = 53 steps.
    static const DWORD base[3] = {0x102030, 0x405060, 0x706050};
    static const DWORD alpha[3] = {255, 255, 200};
    return (base[layer] + (DWORD)(y * 16 + x) * 0x010203u) | alpha[layer] << 24;
}

// Installs a fake frame for the length of one test. gtest builds a new fixture object for each
// test, so the frame's recorded calls and counters start fresh, while g_AppContext keeps whatever
// the test before left in it.
class CmdInterpreterTest : public ::testing::Test {
protected:
    FakeFrame frame;

    void SetUp() override
    {
        // The context and the main window must exist before the frame can be given that window and
        // installed as the receiver of frame commands.
        EnsureContext();
        frame.m_pWindow = &MainWnd();
        SetFrameCommands(&frame);
        // A fixed foreground colour keeps results from depending on a colour an earlier test may
        // have set.
        g_AppContext.m_ForeColor = 0x00FF8040;
    }
    // The frame is a member and dies with the fixture, so the global pointer to it has to be
    // cleared first; otherwise the next command would call into a destroyed object.
    void TearDown() override { SetFrameCommands(nullptr); }
};

// ---- the parser ----

TEST(CmdParser, SplitsNameAndArgumentsAsTheSyntaxSays)
{
    // These lengths sit on both sides of the limits: an argument may have 31 characters and a name
    // 63, and one more is refused.
    const std::string arg31(31, 'a'), arg32(32, 'a');
    const std::string name63(63, 'N'), name64(64, 'N');
    // The call itself is 10 characters and the 485 blanks bring it to 495, the longest string
    // accepted. The last row adds one blank and is refused, although nothing after the closing
    // bracket is read: the length of the whole string counts.
    const std::string long495 = "Doc_X('1')" + std::string(485, ' ');
    // The rows fix how forgiving the parser is. Text between two arguments is skipped up to the
    // next quote, but a comma promises another argument, so ('1',) fails where ('1'  ) passes. The
    // character after the opening bracket is taken as the quote whatever it is. That is why ( '1')
    // fails: the blank opens, the first quote closes an empty argument, the 1 is skipped, and the
    // last quote opens an argument that never ends.
    struct Row {
        std::string text;
        bool ok;
        std::string name;
        std::vector<std::string> args;
    } rows[] = {
        {"Doc_SelectAll", true, "Doc_SelectAll", {}},
        {"Doc_X('1','2')", true, "Doc_X", {"1", "2"}},
        {"Doc_X('1' , '2')", true, "Doc_X", {"1", "2"}},
        {"Doc_X('1'junk'2')", true, "Doc_X", {"1", "2"}},
        {"Doc_X('1',,'2')", true, "Doc_X", {"1", "2"}},
        {"Doc_X('  a b ')", true, "Doc_X", {"a b "}},  // leading blanks dropped, trailing kept
        {"Doc_X('')", true, "Doc_X", {""}},
        {"Doc_X('it''s','2')", true, "Doc_X", {"it's", "2"}},  // a doubled quote is one quote
        {"Doc_X('''')", true, "Doc_X", {"'"}},
        {"Doc_X('" + arg31.substr(1) + "''')", true, "Doc_X", {arg31.substr(1) + "'"}},
        {"Doc_X('" + arg31 + "''')", false, "", {}},  // the quote would be its 32nd character
        {"Doc_X('1'  )", true, "Doc_X", {"1"}},
        {"Doc_X('1')junk", true, "Doc_X", {"1"}},       // nothing after ")" is read
        {"Doc_X(x1','2')", true, "Doc_X", {"1", "2"}},  // the character after "(" is the quote
        {"Doc_X('" + arg31 + "')", true, "Doc_X", {arg31}},
        {"Doc_X('" + arg32 + "')", false, "", {}},
        {"Doc_X( '1')", false, "", {}},
        {"Doc_X()", false, "", {}},
        {"Doc_X(", false, "", {}},
        {"Doc_X('1'", false, "", {}},
        {"Doc_X('1", false, "", {}},
        {"Doc_X('1',)", false, "", {}},
        {"Doc_X('1','2", false, "", {}},
        {name63, true, name63, {}},
        {name64, false, "", {}},  // longer strings and names are refused, not cut
        {name64 + "('1')", false, "", {}},
        {long495, true, "Doc_X", {"1"}},
        {long495 + " ", false, "", {}},
    };
    // One interpreter parses all the rows, so a refused string must not spoil the parsing of the
    // next one.
    CCmdInterpreter interpreter;
    for (const Row& row : rows) {
        CmdCall call;
        const BOOL ok = interpreter.ParseCall(row.text.c_str(), &call);
        EXPECT_EQ(row.ok, ok != FALSE) << row.text;
        // Name and arguments are compared only when the parse succeeded and was meant to; a wrong
        // verdict has already been reported by the line above.
        if (!ok || !row.ok)
            continue;
        EXPECT_EQ(row.name, call.name) << row.text;
        std::vector<std::string> args;
        for (const CmdArg& a : call.args)
            args.push_back(a.text);
        EXPECT_EQ(row.args, args) << row.text;
    }
}

// A name the user typed comes back whole as one argument, whatever quotes it holds.
TEST(CmdParser, QuotedTextIsReadBackAsOneArgument)
{
    // QuoteCmdText doubles each quote and ParseCall halves it again. The name a','b shows why this
    // matters: put in as it is, it would end its argument early and start a fourth one, while
    // quoted as a'',''b it stays the third.
    CCmdInterpreter interpreter;
    for (const char* name : {"it's", "a','b", "'", "''x''", "\xD6\xD0'\xCE\xC4"}) {
        char quoted[64], command[128];
        ASSERT_TRUE(QuoteCmdText(name, quoted, sizeof quoted));
        snprintf(command, sizeof command, "Doc_LayerPropertyChange('%d','%d','%s')", 1, 2, quoted);
        CmdCall call;
        ASSERT_TRUE(interpreter.ParseCall(command, &call)) << command;
        ASSERT_EQ(3u, call.args.size()) << command;
        EXPECT_STREQ(name, call.args[2].text) << command;
    }
    // The buffer really has 5 bytes and the first call is only told 4, so the refusal is tested
    // without any risk of writing past the array. A size of exactly 5 must then be enough,
    // terminating zero included.
    char small[5];
    EXPECT_FALSE(QuoteCmdText("a'b", small, 4));  // "a''b" and its zero need 5
    EXPECT_TRUE(QuoteCmdText("a'b", small, 5));
    EXPECT_STREQ("a''b", small);
}

TEST(CmdParser, ParseSignedIntTakesTheFirstRunOfDigits)
{
    // Anything before the first digit is skipped, and a sign counts only when it stands directly
    // before that digit: x-5 gives -5 but "- 5" gives 5. Numbers too large for an int stop at
    // INT_MAX or INT_MIN instead of wrapping round.
    struct Row {
        const char* text;
        BOOL ok;
        int value;
    } rows[] = {
        {"12", TRUE, 12},
        {"abc12", TRUE, 12},
        {"-5", TRUE, -5},
        {"x-5", TRUE, -5},
        {"+7", TRUE, 7},
        {"- 5", TRUE, 5},
        {"12abc34", TRUE, 12},
        {"007", TRUE, 7},
        {"99999999999999999999", TRUE, INT_MAX},
        {"-99999999999999999999", TRUE, INT_MIN},
        {"", FALSE, 77},
        {"abc", FALSE, 77},
        {"-", FALSE, 77},
    };
    for (const Row& row : rows) {
        // Starting from 77 shows that a text without digits leaves the caller's value untouched,
        // so a caller may keep a default there but has to look at the return value to know.
        int value = 77;
        EXPECT_EQ(row.ok, ParseSignedInt(row.text, &value)) << row.text;
        EXPECT_EQ(row.value, value) << row.text;
    }
}

// ---- dispatch ----

TEST_F(CmdInterpreterTest, NamesAreMatchedWithoutRegardToCase)
{
    // The document is rebuilt for each spelling, so two steps mean exactly one was added. The mask
    // is checked as well, as the fixture has no selection to begin with.
    for (const char* command : {"doc_selectall", "DOC_SELECTALL", "Doc_SelectAll", "dOc_sElEcTaLl"}) {
        MakeThreeLayers();
        EXPECT_EQ(0, Exec(command)) << command;
        EXPECT_EQ(2, (int)Steps().size()) << command;
        EXPECT_TRUE(g_AppContext.m_CompositeDoc.m_SelMask.m_pData != nullptr) << command;
    }
}

// A tool holding work of its own (an open text, a pending move) records it before a document
// command records its step, so that the history keeps the order things were done in; the view
// and history commands leave the tool alone (undo and redo deselect it instead).
TEST_F(CmdInterpreterTest, EveryDocumentCommandLetsTheToolRecordItsWorkFirst)
{
    // Stands in for a tool with unfinished work: when the interpreter asks the frame to finish it,
    // a recognisable step goes into the layer history at that very moment. Its place among the
    // steps then tells when the question was asked.
    frame.m_FinishToolWork = [] {
        CCompositeDoc* doc = &g_AppContext.m_CompositeDoc;
        g_AppContext.m_pLayerHistory->AddStep(doc, HIS_LAYER_ATTRIB, 2, "tool");
    };
    const std::string toolStep = StepText(HIS_LAYER_ATTRIB, 2, "tool");
    for (const char* command : {"Doc_SelectAll", "Doc_SetCurLayer('1')", "Doc_FlipH", "Doc_NewLayer('1')",
                                "Doc_DeleteLayer('1')", "Doc_LayerPropertyChange('1','1','0')",
                                "Doc_LayerLocateChange('1','2')", "Doc_MergeDownLayer('2')"}) {
        // The expected history is the fixture's first step, the tool's step and the command's own,
        // at indexes 0, 1 and 2. If the tool were asked only after the command had recorded,
        // indexes 1 and 2 would be swapped.
        MakeThreeLayers();
        frame.m_nFinishToolWork = 0;
        EXPECT_EQ(0, Exec(command)) << command;
        EXPECT_EQ(1, frame.m_nFinishToolWork) << command;
        const std::vector<std::string> steps = Steps();
        ASSERT_EQ(3u, steps.size()) << command;
        EXPECT_EQ(toolStep, steps[1]) << command << ": the tool's step comes first";
        EXPECT_NE(toolStep, steps[2]) << command;
    }
    for (const char* command : {"UI_Copy", "UI_ZoomIn", "UI_HistoryBackward", "UI_HistoryForward"}) {
        MakeThreeLayers();
        frame.m_nFinishToolWork = 0;
        // The answer is ignored here on purpose: with a history of one step, backward and forward
        // have nowhere to go and answer E_FAIL. Only the count of requests to the tool matters.
        Exec(command);
        EXPECT_EQ(0, frame.m_nFinishToolWork) << command;
    }
}

TEST_F(CmdInterpreterTest, UnknownNamesAndMalformedStringsRunNothing)
{
    // An unknown name is no error and answers 0, while a string that cannot be parsed answers -1.
    // The last row names a real command, but its 33 character argument is over the limit, so
    // nothing may be selected.
    struct Row {
        const char* command;
        int result;
    } rows[] = {
        {"Doc_Nothing", 0},
        {"Foo", 0},
        {"", 0},
        {"Doc", 0},
        {"UI_", 0},
        {"UI_Zfoo", 0},
        {"UI_Xyz", 0},
        {"Doc_NewLayer('1'", -1},
        {"Doc_NewLayer()", -1},
        {"Doc_SelectAll('" "123456789012345678901234567890123" "')", -1},
    };
    // One step, an equal document and no frame calls together mean that nothing ran, not even a
    // refresh of the buttons.
    for (const Row& row : rows) {
        MakeThreeLayers();
        const DocState before = Capture(g_AppContext.m_CompositeDoc);
        frame.m_Calls.clear();
        EXPECT_EQ(row.result, Exec(row.command)) << row.command;
        EXPECT_EQ(1, (int)Steps().size()) << row.command;
        EXPECT_TRUE(before == Capture(g_AppContext.m_CompositeDoc)) << row.command;
        EXPECT_TRUE(frame.m_Calls.empty()) << row.command;
    }
}

// The fill and smart inpaint commands open their dialogs, which record their own steps: a
// dialog the user cancels leaves the document and its history as they were, and the command
// answers 0 either way.
TEST_F(CmdInterpreterTest, FillAndInpaintOpenTheirDialogs)
{
    struct Row {
        const char* command;
        const char* caption;
    } rows[] = {
        {"Doc_FillSelection", "填充选择区域"},
        {"Doc_SmartInpaint", "智能修补"},
    };
    // Both commands open a modal dialog, so the script has to be in place before Exec. It notes
    // the caption and cancels, which lets Exec return; m_nDone then proves that one dialog really
    // came up.
    for (const Row& row : rows) {
        // the inpaint dialog works on the background only
        MakeThreeLayers([](CCompositeDoc& doc) { doc.SetCurLayerIndex(0); });
        const DocState before = Capture(g_AppContext.m_CompositeDoc);
        std::string caption;
        dlgscript::DialogScript script({[&](CDialog* d) {
            caption = dlgscript::TextOf(d->m_hWnd);
            d->EndDialog(IDCANCEL);
        }});
        EXPECT_EQ(0, Exec(row.command)) << row.command;
        EXPECT_EQ(1u, script.m_nDone) << row.command;
        EXPECT_EQ(row.caption, caption);
        EXPECT_EQ(1, (int)Steps().size()) << row.command;
        EXPECT_TRUE(before == Capture(g_AppContext.m_CompositeDoc)) << row.command;
    }
}

// Any document name with C in fifth place is the cut, with P the paste; any interface name with
// C in fourth place is the copy: each does what its own command does, to the document, the
// history and the clipboard.
TEST_F(CmdInterpreterTest, FifthAndFourthCharactersChooseCutPasteAndCopy)
{
    // Each row pairs a made-up name with the command it should act as. The two runs are compared
    // with each other, so the test needs no knowledge of what cut, paste or copy answer in this
    // state.
    struct Row {
        const char* command;
        const char* same;
    } rows[] = {
        {"Doc_Cxyz", "Doc_Cut"},
        {"doc_cut", "Doc_Cut"},
        {"Doc_Pfoo", "Doc_Paste"},
        {"UI_Cfoo", "UI_Copy"},
        {"ui_copy", "UI_Copy"},
    };
    // Runs one command from a fixed start and hands back all it can affect. The small selection, x
    // from 2 to 5 in row 2, goes in through MakeThreeLayers so that it belongs to the starting
    // state and adds no step.
    auto outcome = [](const char* command, DocState* state, std::vector<std::string>* steps, bool* dib) {
        MakeThreeLayers([](CCompositeDoc& doc) {
            ASSERT_EQ(0, doc.m_SelMask.Create(6, 4));
            memset(doc.m_SelMask.m_pData, 0, doc.m_SelMask.m_nSize);
            for (int x = 2; x < 6; x++)
                *doc.m_SelMask.GetPixelPtr(x, 2) = 255;
        });
        // The clipboard is shared with the whole desktop and keeps the picture of the previous
        // run. Emptying it first makes the CF_DIB answer below speak for this command alone.
        if (::OpenClipboard(nullptr)) {
            ::EmptyClipboard();
            ::CloseClipboard();
        }
        const int result = Exec(command);
        *state = Capture(g_AppContext.m_CompositeDoc);
        *steps = Steps();
        *dib = ::IsClipboardFormatAvailable(CF_DIB) != FALSE;
        return result;
    };
    for (const Row& row : rows) {
        DocState a, b;
        std::vector<std::string> stepsA, stepsB;
        bool dibA = false, dibB = false;
        const int resultA = outcome(row.command, &a, &stepsA, &dibA);
        const int resultB = outcome(row.same, &b, &stepsB, &dibB);
        EXPECT_EQ(resultB, resultA) << row.command;
        EXPECT_TRUE(a == b) << row.command << ": " << a.Describe() << " / " << b.Describe();
        EXPECT_EQ(stepsB, stepsA) << row.command;
        EXPECT_EQ(dibB, dibA) << row.command;
    }
}

// ---- document commands ----

struct CommandCase {
    // One row of the big table below: a command, the state it needs, the single history step it
    // must record and a check of the result.
    const char* command;
    // Handed to MakeThreeLayers, so its changes are part of the first history step. Undoing the
    // command must lead back to this prepared state and not to the plain fixture.
    std::function<void(CCompositeDoc&)> prepare;  // before the history starts
    // The key is looked up with Text when the step is compared. For a moved layer, param packs two
    // indexes, the source in the low 16 bits and the target in the high ones: 1 | 2 << 16 is
    // 0x20001, layer 1 to place 2.
    struct {
        int type, param;
        const char* key;
    } step;                                       // the one step it records
    // Runs right after the command and before the undo and redo rounds, which would otherwise hide
    // what the command itself did.
    std::function<void(CCompositeDoc&)> check;    // the document it leaves
};

void SelectRow2(CCompositeDoc& doc)
{
    // Selects row 2 of the 6 by 4 canvas, fully for x from 0 to 3 and by 128 of 255 for x 4 and 5.
    // The half selected pixels let the delete and inverse rows check in-between values. Create is
    // followed by memset, so the other rows are certain to be unselected.
    ASSERT_EQ(0, doc.m_SelMask.Create(6, 4));
    memset(doc.m_SelMask.m_pData, 0, doc.m_SelMask.m_nSize);
    for (int x = 0; x < 6; x++)
        *doc.m_SelMask.GetPixelPtr(x, 2) = (BYTE)(x < 4 ? 255 : 128);
}

TEST_F(CmdInterpreterTest, EachDocumentCommandChangesTheDocumentAndRecordsOneStepThatUndoesAndRedoes)
{
    const std::string picture =
        WritePictureFile("cmd-openlayer.bmp", 3, 2, [](int x, int y) { return 0xFF000000u | (DWORD)(x * 40 + y * 7); });
    ASSERT_FALSE(picture.empty());
    const auto noPrep = [](CCompositeDoc&) {};
    // The picture used by the two Doc_OpenLayer rows is 3 by 2, and its pixel (1, 1) is 40 + 7 =
    // 47. In the opacity rows the text goes through the lenient number reading seen above: abc12
    // gives 12, and -5 comes out as 251, which is 256 - 5.
    const CommandCase cases[] = {
        {"Doc_DeleteLayer('1')", noPrep, {6, 1, "His_deletelayer"},
         [](CCompositeDoc& doc) {
             // The current layer was 2. Removing layer 1 below it shifts it down, so the current
             // index has to drop to 1 to keep pointing at it.
             ASSERT_EQ(2, doc.GetLayerCount());
             EXPECT_STREQ("top", doc.GetLayer(1)->m_szName);
             EXPECT_EQ(1, doc.GetCurLayerIndex());  // still the same layer
         }},
        {"Doc_LayerLocateChange('1','2')", noPrep, {105, 1 | 2 << 16, "His_layerlocatechange"},
         [](CCompositeDoc& doc) {
             // Moving layer 1 to place 2 pushes the former top layer down to place 1; the pixel
             // check finds the moved layer by its colour.
             EXPECT_STREQ("top", doc.GetLayer(1)->m_szName);
             EXPECT_EQ(Original(1, 0, 0), doc.GetLayer(2)->m_Image.GetPixel(0, 0));
             EXPECT_EQ(2, doc.GetCurLayerIndex());  // the index stays
         }},
        {"Doc_LayerLocateChange('2','1')", noPrep, {105, 2 | 1 << 16, "His_layerlocatechange"},
         [](CCompositeDoc& doc) { EXPECT_STREQ("top", doc.GetLayer(1)->m_szName); }},
        {"Doc_LayerPropertyChange('1','0','10,-3')", noPrep, {2, 1, "His_layerpropertychange"},
         [](CCompositeDoc& doc) {
             // The second argument chooses the property: 0 is the position as "x,y", 1 the
             // visibility, 2 the name, 3 the opacity and 4 the blend mode. The third is read
             // accordingly, so the comma here lies inside one quoted argument.
             EXPECT_EQ(10, doc.GetLayer(1)->m_x);
             EXPECT_EQ(-3, doc.GetLayer(1)->m_y);
         }},
        {"Doc_LayerPropertyChange('2','1','0')", noPrep, {2, 2, "His_layerpropertychange"},
         [](CCompositeDoc& doc) { EXPECT_EQ(0, doc.GetLayer(2)->m_bVisible); }},
        {"Doc_LayerPropertyChange('1','2','renamed layer')", noPrep, {2, 1, "His_layerpropertychange"},
         [](CCompositeDoc& doc) { EXPECT_STREQ("renamed layer", doc.GetLayer(1)->m_szName); }},
        {"Doc_LayerPropertyChange('1','2','it''s')", noPrep, {2, 1, "His_layerpropertychange"},
         [](CCompositeDoc& doc) { EXPECT_STREQ("it's", doc.GetLayer(1)->m_szName); }},
        {"Doc_LayerPropertyChange('1','3','abc12')", noPrep, {2, 1, "His_layerpropertychange"},
         [](CCompositeDoc& doc) { EXPECT_EQ(12, doc.GetLayer(1)->m_nOpacity); }},
        {"Doc_LayerPropertyChange('1','3','-5')", noPrep, {2, 1, "His_layerpropertychange"},
         [](CCompositeDoc& doc) { EXPECT_EQ(251, doc.GetLayer(1)->m_nOpacity); }},
        {"Doc_LayerPropertyChange('2','4','3')", noPrep, {2, 2, "His_layerpropertychange"},
         [](CCompositeDoc& doc) { EXPECT_EQ(3, doc.GetLayer(2)->m_nBlendMode); }},
        {"Doc_MergeDownLayer('2')", noPrep, {255, 2, "His_mergedownlayer"},
         [](CCompositeDoc& doc) {
             // Layer 2 is merged into the one below, so one layer fewer remains and the current
             // index moves to 1. The step's param still names the layer that was merged, 2.
             EXPECT_EQ(2, doc.GetLayerCount());
             EXPECT_EQ(1, doc.GetCurLayerIndex());
         }},
        {"Doc_NewLayer('1')", noPrep, {8, 1, "His_newlayer"},
         [](CCompositeDoc& doc) {
             // The argument is the layer to insert above: '1' puts the new one at index 2 and
             // lifts the old top to 3. The new layer is as wide as the canvas and empty up to its
             // far corner (5, 3).
             ASSERT_EQ(4, doc.GetLayerCount());
             EXPECT_EQ(6u, doc.GetLayer(2)->m_Image.m_nWidth);
             EXPECT_EQ(0u, doc.GetLayer(2)->m_Image.GetPixel(5, 3));
             EXPECT_STREQ("top", doc.GetLayer(3)->m_szName);
         }},
        {"Doc_FlatImage", noPrep, {255, 0, "His_flatimage"},
         [](CCompositeDoc& doc) {
             EXPECT_EQ(1, doc.GetLayerCount());
             EXPECT_EQ(6u, doc.GetLayer(0)->m_Image.m_nWidth);
         }},
        {"Doc_FlipH", noPrep, {3, 2, "His_FlipH"},
         [](CCompositeDoc& doc) {
             // Layer 2 is 4 by 3, and the mirrored pixel (0, 0) must be the old (3, 0). The layer
             // is mirrored in place, so its offset on the canvas stays 3.
             for (int y = 0; y < 3; y++)
                 for (int x = 0; x < 4; x++)
                     EXPECT_EQ(Original(2, 3 - x, y), doc.GetLayer(2)->m_Image.GetPixel(x, y));
             EXPECT_EQ(3, doc.GetLayer(2)->m_x);
         }},
        {"Doc_FlipV", noPrep, {3, 2, "His_FlipV"},
         [](CCompositeDoc& doc) {
             // The same check along the other axis: the new (0, 0) is the old (0, 2).
             for (int y = 0; y < 3; y++)
                 for (int x = 0; x < 4; x++)
                     EXPECT_EQ(Original(2, x, 2 - y), doc.GetLayer(2)->m_Image.GetPixel(x, y));
         }},
        {"Doc_RotateRight", noPrep, {4, 2, "His_RotateRight"},
         [](CCompositeDoc& doc) {
             // A quarter turn swaps the sides, so the 4 by 3 layer must become 3 by 4. The sizes
             // are asserted first because the loop below reads up to (2, 3).
             const CLPImage& img = doc.GetLayer(2)->m_Image;
             ASSERT_EQ(3u, img.m_nWidth);
             ASSERT_EQ(4u, img.m_nHeight);
             // Clockwise, the new (0, 0) is the old (0, 2): the bottom left corner comes to the
             // top left.
             for (int y = 0; y < 4; y++)
                 for (int x = 0; x < 3; x++)
                     EXPECT_EQ(Original(2, y, 3 - 1 - x), img.GetPixel(x, y));
             // The layer's corner stays at canvas (3, 2) although its width and height have
             // changed places.
             EXPECT_EQ(3, doc.GetLayer(2)->m_x);
             EXPECT_EQ(2, doc.GetLayer(2)->m_y);
         }},
        {"Doc_RotateLeft", noPrep, {4, 2, "His_RotateLeft"},
         [](CCompositeDoc& doc) {
             const CLPImage& img = doc.GetLayer(2)->m_Image;
             ASSERT_EQ(3u, img.m_nWidth);
             // The other way round, the new (0, 0) is the old (3, 0): the top right corner comes
             // to the top left.
             for (int y = 0; y < 4; y++)
                 for (int x = 0; x < 3; x++)
                     EXPECT_EQ(Original(2, 4 - 1 - y, x), img.GetPixel(x, y));
         }},
        // The background sets the canvas: turning it turns the canvas.
        {"Doc_RotateRight", [](CCompositeDoc& doc) { doc.SetCurLayerIndex(0); }, {4, 0, "His_RotateRight"},
         [](CCompositeDoc& doc) {
             EXPECT_EQ(4, doc.m_nWidth);
             EXPECT_EQ(6, doc.m_nHeight);
         }},
        {"Doc_SetCurLayer('0')", noPrep, {1, 0, "His_curlayer"},
         [](CCompositeDoc& doc) { EXPECT_EQ(0, doc.GetCurLayerIndex()); }},
        {"Doc_SelectAll", noPrep, {5, -1, "His_select"},
         [](CCompositeDoc& doc) {
             // A mask of 6 by 4 has 24 bytes, so index 23 is the last one and shows that the
             // selection reaches the far corner.
             ASSERT_TRUE(doc.m_SelMask.m_pData);
             EXPECT_EQ(255, doc.m_SelMask.m_pData[23]);
         }},
        {"Doc_SelectInverse", SelectRow2, {5, -1, "His_select"},
         [](CCompositeDoc& doc) {
             // Each mask value v becomes 255 - v, so the half selected 128 turns into 127 and not
             // into a plain 0 or 255.
             EXPECT_EQ(255, *doc.m_SelMask.GetPixelPtr(0, 0));
             EXPECT_EQ(0, *doc.m_SelMask.GetPixelPtr(0, 2));
             EXPECT_EQ(127, *doc.m_SelMask.GetPixelPtr(5, 2));
         }},
        {"Doc_SelectNone", SelectRow2, {5, -1, "His_selectnone"},
         [](CCompositeDoc& doc) { EXPECT_FALSE(doc.m_SelMask.m_pData); }},
        {"Doc_Delect", SelectRow2, {3, 2, "His_delete"},
         [](CCompositeDoc& doc) {
             // layer 2 starts at canvas (3, 2): its row 0 is canvas row 2
             EXPECT_EQ(0u, doc.GetLayer(2)->m_Image.GetPixel(0, 0) >> 24);
             // Layer pixel (2, 0) is canvas (5, 2), selected by 128. The alpha keeps the
             // unselected share: 200 * 127 / 255 is 99 in whole numbers. Row 1 of the layer is
             // canvas row 3, outside the selection, and keeps its 200.
             EXPECT_EQ(200u * 127 / 255, doc.GetLayer(2)->m_Image.GetPixel(2, 0) >> 24);
             EXPECT_EQ(200u, doc.GetLayer(2)->m_Image.GetPixel(0, 1) >> 24);
         }},
        {"Doc_DelectInv", SelectRow2, {3, 2, "His_deleteinv"},
         [](CCompositeDoc& doc) {
             // The reverse of the delete above: alpha is kept in proportion to the selection, so
             // 200 * 128 / 255 gives 100. Layer pixel (3, 0) would be canvas x 6, which the 6 wide
             // mask does not cover, and it counts as unselected.
             EXPECT_EQ(200u, doc.GetLayer(2)->m_Image.GetPixel(0, 0) >> 24);
             EXPECT_EQ(200u * 128 / 255, doc.GetLayer(2)->m_Image.GetPixel(2, 0) >> 24);
             EXPECT_EQ(0u, doc.GetLayer(2)->m_Image.GetPixel(3, 0) >> 24);  // past the canvas
             EXPECT_EQ(0u, doc.GetLayer(2)->m_Image.GetPixel(0, 1) >> 24);
         }},
        {"Doc_OpenLayer('3')", noPrep, {104, 3, "His_openlayer"},
         [](CCompositeDoc& doc) {
             // The argument is the place the new layer takes. With layers 0 to 2 present, '3' puts
             // it on top, and it becomes the current layer.
             ASSERT_EQ(4, doc.GetLayerCount());
             EXPECT_EQ(3, doc.GetCurLayerIndex());
             EXPECT_EQ(0xFF000000u | 47u, doc.GetLayer(3)->m_Image.GetPixel(1, 1));
         }},
        // An empty layer takes the picture itself: no layer is inserted, and the step says so.
        {"Doc_OpenLayer('2')",
         [](CCompositeDoc& doc) {
             // Zeroing the pixels makes layer 1 empty, and it has to be the current layer as well.
             // The command still says '2', the place above it, but the picture lands in layer 1
             // and the step's param is 1.
             CLPImage& img = doc.GetLayer(1)->m_Image;
             memset(img.m_pData, 0, img.m_nSize);
             doc.SetCurLayerIndex(1);
         },
         {4, 1, "His_openlayer"},
         [](CCompositeDoc& doc) {
             ASSERT_EQ(3, doc.GetLayerCount());
             EXPECT_EQ(1, doc.GetCurLayerIndex());
             EXPECT_EQ(0xFF000000u | 47u, doc.GetLayer(1)->m_Image.GetPixel(1, 1));
         }},
    };
    // Answers the file dialog with the same picture for the whole table; only the Doc_OpenLayer
    // rows make use of it.
    FileChooserAnswer chooser(picture);
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.command);
        MakeThreeLayers(c.prepare);
        const DocState before = Capture(g_AppContext.m_CompositeDoc);
        // The change count is compared only for growth, so a command may raise it more than once.
        const int changes = g_AppContext.m_CompositeDoc.m_nChangeCount;
        ASSERT_EQ(0, Exec(c.command));
        EXPECT_GT(g_AppContext.m_CompositeDoc.m_nChangeCount, changes);
        const std::vector<std::string> steps = Steps();
        // One step from the fixture and one from the command. An ASSERT, because the next line
        // reads steps[1].
        ASSERT_EQ(2u, steps.size());
        EXPECT_EQ(StepText(c.step.type, c.step.param, Text(c.step.key).c_str()), steps[1]);
        c.check(g_AppContext.m_CompositeDoc);
        const DocState after = Capture(g_AppContext.m_CompositeDoc);

        // Back and forth through the history gives both pictures again.
        frame.m_Calls.clear();
        // The current step goes 2, 1, 2, 1, 2 through the four commands, and positions in
        // UI_HistoryJumpTo count from 1. The step count is still 2 afterwards, as moving through
        // the history neither adds nor drops steps.
        EXPECT_EQ(0, Exec("UI_HistoryBackward"));
        EXPECT_TRUE(before == Capture(g_AppContext.m_CompositeDoc)) << Capture(g_AppContext.m_CompositeDoc).Describe();
        EXPECT_EQ(0, Exec("UI_HistoryForward"));
        EXPECT_TRUE(after == Capture(g_AppContext.m_CompositeDoc)) << Capture(g_AppContext.m_CompositeDoc).Describe()
                                                                   << " / " << after.Describe();
        EXPECT_EQ(0, Exec("UI_HistoryJumpTo('1')"));
        EXPECT_TRUE(before == Capture(g_AppContext.m_CompositeDoc));
        EXPECT_EQ(0, Exec("UI_HistoryJumpTo('2')"));
        EXPECT_TRUE(after == Capture(g_AppContext.m_CompositeDoc));
        EXPECT_EQ(2, (int)Steps().size());
        // One pair for each of the four history commands: the tool is deselected first, and the
        // buttons are refreshed once the move has succeeded.
        const std::vector<std::string> expectCalls = {"ClearTool", "RefreshToolButtons", "ClearTool",
                                                      "RefreshToolButtons", "ClearTool", "RefreshToolButtons",
                                                      "ClearTool", "RefreshToolButtons"};
        EXPECT_EQ(expectCalls, frame.m_Calls);
    }
}

TEST_F(CmdInterpreterTest, RefusedCommandsChangeNothing)
{
    const std::string picture = WritePictureFile("cmd-refused.bmp", 2, 2, [](int, int) { return 0xFF112233u; });
    const std::string broken = testutil::ScratchPath("cmd-broken.bmp");
    {
        // The file starts with BM like a real bitmap but goes on with plain text, so it exists and
        // can be opened, yet fails when it is decoded.
        FILE* f = fopen(broken.c_str(), "wb");
        ASSERT_TRUE(f);
        fputs("BM not really a picture", f);
        fclose(f);
    }
    // Rows that supply a picture and still expect no dialog show that the layer number is checked
    // before the user is asked for a file. Doc_SetCurLayer('2') is refused because layer 2 is
    // already current, and the history rows because there is only one step.
    struct Row {
        const char* command;
        std::string file;  // what the file dialog answers; empty: cancelled
        bool message;      // "can't open" shown
        int asked;         // file dialogs shown
    } rows[] = {
        {"Doc_DeleteLayer('0')", "", false, 0},
        {"Doc_DeleteLayer('3')", "", false, 0},
        {"Doc_DeleteLayer('abc')", "", false, 0},
        {"Doc_DeleteLayer", "", false, 0},
        {"Doc_LayerLocateChange('1','1')", "", false, 0},
        {"Doc_LayerLocateChange('0','2')", "", false, 0},
        {"Doc_LayerLocateChange('2','0')", "", false, 0},
        {"Doc_LayerLocateChange('1','3')", "", false, 0},
        {"Doc_LayerPropertyChange('3','3','10')", "", false, 0},
        {"Doc_LayerPropertyChange('-1','3','10')", "", false, 0},
        {"Doc_LayerPropertyChange('1','5','10')", "", false, 0},
        {"Doc_LayerPropertyChange('1','-1','10')", "", false, 0},
        {"Doc_LayerPropertyChange('1','3','abc')", "", false, 0},
        {"Doc_LayerPropertyChange('1','1','x')", "", false, 0},
        {"Doc_LayerPropertyChange('1','4','')", "", false, 0},
        {"Doc_LayerPropertyChange('1','0','10')", "", false, 0},
        {"Doc_LayerPropertyChange('1','0','10,y')", "", false, 0},
        {"Doc_LayerPropertyChange('1','3')", "", false, 0},
        {"Doc_MergeDownLayer('0')", "", false, 0},  // the merge itself answers "done" here
        {"Doc_MergeDownLayer('3')", "", false, 0},
        {"Doc_NewLayer('3')", "", false, 0},
        {"Doc_NewLayer('-1')", "", false, 0},
        {"Doc_SetCurLayer('2')", "", false, 0},
        {"Doc_SetCurLayer('3')", "", false, 0},
        {"Doc_SetCurLayer('-1')", "", false, 0},
        {"Doc_SelectNone", "", false, 0},
        {"Doc_SelectSegmentDeflate", "", false, 0},
        {"Doc_OpenLayer('0')", picture, false, 0},  // never below the background
        {"Doc_OpenLayer('x')", picture, false, 0},
        {"Doc_OpenLayer('4')", picture, false, 0},
        {"Doc_OpenLayer('1')", "", false, 1},
        {"Doc_OpenLayer('1')", broken, true, 1},
        {"Doc_Open", "", false, 1},
        {"Doc_Open", broken, true, 1},
        {"UI_HistoryForward", "", false, 0},
        {"UI_HistoryBackward", "", false, 0},
        {"UI_HistoryJumpTo('0')", "", false, 0},
        {"UI_HistoryJumpTo('2')", "", false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command + std::string(" ") + row.file);
        MakeThreeLayers();
        // A known path lets the check below notice a command that fails but has already replaced
        // or cleared it.
        strcpy(g_AppContext.m_szDocPath, "C:\\before.bmp");
        const DocState before = Capture(g_AppContext.m_CompositeDoc);
        const int changes = g_AppContext.m_CompositeDoc.m_nChangeCount;
        frame.m_Calls.clear();
        FileChooserAnswer chooser(row.file);
        MessageBoxAnswerer boxes;
        EXPECT_EQ(E_FAIL, Exec(row.command));
        EXPECT_EQ(1u, Steps().size());
        EXPECT_EQ(1, CurrentStep());
        EXPECT_TRUE(before == Capture(g_AppContext.m_CompositeDoc)) << Capture(g_AppContext.m_CompositeDoc).Describe();
        // The change count must stand still too: a refused command may not make the document look
        // changed.
        EXPECT_EQ(changes, g_AppContext.m_CompositeDoc.m_nChangeCount);
        EXPECT_STREQ("C:\\before.bmp", g_AppContext.m_szDocPath);
        EXPECT_EQ(row.asked, chooser.m_nAsked);
        EXPECT_EQ(row.message ? 1u : 0u, boxes.boxes.size());
        // The size is tested again because a wrong count above does not stop the test, and
        // boxes[0] must exist to be read.
        if (row.message && boxes.boxes.size() == 1) {
            EXPECT_EQ(Text("can't open"), boxes.boxes[0].text);
            EXPECT_EQ(MainWnd().m_hWnd, boxes.boxes[0].hOwner);
        }
        // No refresh after a history command that failed.
        for (const std::string& call : frame.m_Calls)
            EXPECT_NE("RefreshToolButtons", call);
    }
}

TEST_F(CmdInterpreterTest, CommandsWithNothingToWorkOnAnswerZeroAndRecordNothing)
{
    // These commands answer 0 where the ones in the refused table answer E_FAIL: having nothing to
    // delete or mirror is not treated as a failure.
    struct Row {
        const char* command;
        bool emptyDocument;
    } rows[] = {
        {"Doc_Delect", false},  // no selection
        {"Doc_DelectInv", false},
        {"Doc_FlipH", true},  // no layer to mirror
        {"Doc_FlipV", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        MakeThreeLayers();
        if (row.emptyDocument) {
            // The lock is held only while the layers are removed. It ends with this block, before
            // Capture and the command use the document.
            CDocLockScope lock(&g_AppContext.m_CompositeDoc);
            g_AppContext.m_CompositeDoc.RemoveAll();
        }
        const DocState before = Capture(g_AppContext.m_CompositeDoc);
        EXPECT_EQ(0, Exec(row.command));
        EXPECT_EQ(1u, Steps().size());
        EXPECT_TRUE(before == Capture(g_AppContext.m_CompositeDoc));
    }
}

TEST_F(CmdInterpreterTest, OpenAsksWithTheFiltersOfTheTextTableAndOfPictures)
{
    MakeThreeLayers();
    {
        // The inner braces end this chooser before the next one is made, so each m_LastFilter
        // belongs to one command. The empty answer cancels the dialog; only the filter it was
        // opened with is of interest.
        FileChooserAnswer chooser("");
        Exec("Doc_open");
        EXPECT_EQ(Text("openfiletype"), chooser.m_LastFilter);
    }
    FileChooserAnswer chooser("");
    Exec("Doc_OpenLayer('1')");
    // The filter is compared as a whole string, separators and order included, so adding or
    // rewording a picture type means changing this text too.
    EXPECT_EQ("All Image Files|*.bmp;*.jpg;*.jpeg;*.gif;*.pcx;*.tif;*.tiff;*.tga;*.png|Windows Bitmap Files(*.bmp)|*.bmp|"
              "Jpeg Files(*.jpg;*.jpeg)|*.jpg;*.jpeg|Tagged Image File Format(*.tif;*.tiff)|*.tif;*.tiff|"
              "Compuserve GIF(*.gif)|*.gif|Portable Network Graphics(*.png)|*.png|Zsoft PaintBrush Fils(*.pcx)|*.pcx|"
              "Truevision Targa(*.tga)|*.tga||",
              chooser.m_LastFilter);
}

// ---- history ----

TEST_F(CmdInterpreterTest, HistoryCommandsInCutoutModeGoToTheCutoutHistory)
{
    MakeThreeLayers();
    // Gives the layer history a second step. Were the cutout commands below to reach it by
    // mistake, its position would move away from 2.
    ASSERT_EQ(0, Exec("Doc_SelectAll"));
    CMatteDoc& matte = g_AppContext.m_MatteDoc;
    CCutoutHistory* cutout = g_AppContext.m_pCutoutHistory;
    ASSERT_TRUE(matte.BeginLayer(&g_AppContext.m_CompositeDoc));
    ASSERT_TRUE(cutout->Reset());
    ASSERT_GT(cutout->AddStep(&matte, 255, 0, "a"), 0);
    // The first cutout step holds this pixel and the second the changed one, so reading it tells
    // which step the work image shows.
    const DWORD first = matte.m_WorkImage.GetPixel(0, 0);
    matte.m_WorkImage.PutPixel(0, 0, CPixel::FromValue(0xFF0000FF));
    // Step b is recorded after the pixel was changed; undoing it has to bring back the value saved
    // with step a.
    ASSERT_EQ(2, cutout->AddStep(&matte, CUTOUT_STEP_WORK, CUTOUT_WORK, "b"));

    frame.m_bCutoutMode = TRUE;
    frame.m_Calls.clear();
    const DocState layers = Capture(g_AppContext.m_CompositeDoc);
    const int matteChanges = matte.m_nChangeCount;
    EXPECT_EQ(0, Exec("UI_HistoryBackward"));
    // Both histories stood at 2. The cutout one goes to 1 while the layer history and the layers
    // stay as they are, which shows that the mode alone decides who receives the command.
    EXPECT_EQ(1, cutout->GetCurrent());
    EXPECT_EQ(first, matte.m_WorkImage.GetPixel(0, 0));
    EXPECT_EQ(2, CurrentStep());  // the layer history did not move
    EXPECT_TRUE(layers == Capture(g_AppContext.m_CompositeDoc));
    EXPECT_GT(matte.m_nChangeCount, matteChanges);
    EXPECT_EQ(E_FAIL, Exec("UI_HistoryBackward"));  // nothing more to undo there
    EXPECT_EQ(0, Exec("UI_HistoryJumpTo('2')"));
    EXPECT_EQ(0xFF0000FFu, matte.m_WorkImage.GetPixel(0, 0));
    EXPECT_EQ(E_FAIL, Exec("UI_HistoryForward"));
    EXPECT_EQ(2, CurrentStep());
    // Four commands, two of which fail. A failed one has already deselected the tool, so it leaves
    // a ClearTool without the RefreshToolButtons that follows a successful move.
    const std::vector<std::string> calls = {"ClearTool", "RefreshToolButtons", "ClearTool", "ClearTool",
                                            "RefreshToolButtons", "ClearTool"};
    EXPECT_EQ(calls, frame.m_Calls);

    // Back in edit mode the layer history answers.
    frame.m_bCutoutMode = FALSE;
    // Now the same command moves the layer history from 2 to 1, and the cutout history keeps its
    // place at 2.
    EXPECT_EQ(0, Exec("UI_HistoryBackward"));
    EXPECT_EQ(1, CurrentStep());
    EXPECT_EQ(2, cutout->GetCurrent());
    // The matte document belongs to the shared context, so it is emptied here for the tests that
    // follow.
    matte.Reset();
}

TEST_F(CmdInterpreterTest, AnotherHistoryNameRefreshesOnly)
{
    MakeThreeLayers();
    const int changes = g_AppContext.m_CompositeDoc.m_nChangeCount;
    // An H in fourth place is enough to reach the history commands. A name that is none of them
    // moves nothing and leaves the tool alone, yet it still refreshes the buttons and raises the
    // change count.
    EXPECT_EQ(0, Exec("UI_Hxyz"));
    EXPECT_EQ(std::vector<std::string>{"RefreshToolButtons"}, frame.m_Calls);
    EXPECT_GT(g_AppContext.m_CompositeDoc.m_nChangeCount, changes);
}

// ---- zoom ----

TEST_F(CmdInterpreterTest, ZoomCommandsZoomTheCanvasAroundItsMiddle)
{
    EXPECT_EQ(0, Exec("UI_ZoomIn"));  // no canvas: nothing to do

    // Declared before the view, so it is destroyed after it: the view holds a pointer to it as its
    // source.
    CCompositeDoc doc(FALSE);
    ASSERT_TRUE(doc.CreateFilled(300, 200, 0xFF336699));
    CImageView view;
    MainWnd().MoveWindow(0, 0, 640, 480, TRUE);
    MainWnd().ShowWindow(SW_SHOW);
    ASSERT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 402, 302), &MainWnd(), 20483));
    view.SetSource(&doc);
    PumpPending();
    frame.m_pCanvas = &view;

    // The same as zooming by hand at the middle of the view area.
    auto zoomed = [&](std::function<void()> zoom) {
        // Each measurement starts from zoom 1 and origin (0, 0), since zooming builds on the
        // present state. Zoom and origin go into one string, so a single comparison covers both.
        view.SetZoom(1.0, TRUE);
        view.SetOrigin(0, 0, TRUE);
        zoom();
        const POINT o = view.GetOrigin();
        return std::to_string(view.GetZoom()) + " " + std::to_string(o.x) + "," + std::to_string(o.y);
    };
    const std::string byCommand = zoomed([] { EXPECT_EQ(0, Exec("UI_ZoomIn")); });
    const std::string byHand = zoomed([&] {
        const RECT area = view.GetViewArea();
        view.ZoomAtPoint(TRUE, (area.left + area.right) / 2, (area.top + area.bottom) / 2);
    });
    EXPECT_EQ(byHand, byCommand);
    // Guards the comparison above: zooming around (5, 5) has to end in a different origin, or
    // equal strings would say nothing about the point used.
    EXPECT_NE(byCommand, zoomed([&] { view.ZoomAtPoint(TRUE, 5, 5); }));
    EXPECT_EQ(zoomed([&] {
                  const RECT area = view.GetViewArea();
                  view.ZoomAtPoint(FALSE, (area.left + area.right) / 2, (area.top + area.bottom) / 2);
              }),
              zoomed([] { EXPECT_EQ(0, Exec("UI_ZoomOut")); }));
    // A find result of 0 means the text begins with the expected zoom, the next level above 1.0;
    // the blank keeps a longer number from matching.
    EXPECT_EQ(0u, byCommand.find(std::to_string(CViewLayout::NextZoom(1.0, TRUE)) + " "));
    // Called for its effect on the view, which is now one level above 1.0. The first zoom out must
    // return to exactly 1.0 and the second go one level below it.
    zoomed([] { EXPECT_EQ(0, Exec("UI_ZoomIn")); });
    EXPECT_EQ(0, Exec("UI_ZoomOut"));
    EXPECT_DOUBLE_EQ(1.0, view.GetZoom());
    EXPECT_EQ(0, Exec("UI_ZoomOut"));
    EXPECT_DOUBLE_EQ(CViewLayout::NextZoom(1.0, FALSE), view.GetZoom());

    view.SetZoom(4.0, TRUE);
    EXPECT_EQ(0, Exec("UI_ZoomFit"));
    const RECT fit = view.GetViewArea();
    // At zoom 4 the 300 pixel width would need 1200, far more than the 402 wide view. After
    // fitting, both sides must lie within the view area, with half a pixel allowed for rounding.
    EXPECT_LE(300 * view.GetZoom(), fit.right - fit.left + 0.5);
    EXPECT_LE(200 * view.GetZoom(), fit.bottom - fit.top + 0.5);
    EXPECT_LT(view.GetZoom(), 4.0);
    const double fitted = view.GetZoom();
    // A Z in fourth place with an unknown rest answers 0 and must not fall through to any of the
    // zooms.
    EXPECT_EQ(0, Exec("UI_Zother"));
    EXPECT_DOUBLE_EQ(fitted, view.GetZoom());

    // The frame and the view let go of their pointers before the window is destroyed, so nothing
    // handled by the last message pump can reach a view or document that is going away.
    frame.m_pCanvas = nullptr;
    view.SetSource(nullptr);
    view.DestroyWindow();
    PumpPending();
}

// ---- opening ----

class LoadImageOrProjectTest : public CmdInterpreterTest {};

TEST_F(LoadImageOrProjectTest, APictureBecomesTheDocumentWithItsPathAndAFirstStep)
{
    MakeThreeLayers();
    const std::string path =
        WritePictureFile("cmd-open.bmp", 5, 3, [](int x, int y) { return 0xFF000000u | (DWORD)(x << 8 | y); });
    // The fixture's three layers are replaced and the history starts again: a single step remains,
    // and it is the open itself.
    ASSERT_EQ(0, LoadImageOrProject(path.c_str()));
    CCompositeDoc& doc = g_AppContext.m_CompositeDoc;
    ASSERT_EQ(1, doc.GetLayerCount());
    EXPECT_EQ(5, doc.m_nWidth);
    // Pixel (4, 2) was written as 4 << 8 | 2. With x and y in different bytes, swapped axes or
    // rows read upside down would show.
    EXPECT_EQ(0xFF000000u | 4u << 8 | 2u, doc.GetLayer(0)->m_Image.GetPixel(4, 2));
    EXPECT_EQ(path, g_AppContext.m_szDocPath);
    EXPECT_EQ(std::vector<std::string>{StepText(255, 0, Text("His_open").c_str())}, Steps());
}

TEST_F(LoadImageOrProjectTest, AProjectBringsItsLayersAndLeavesThePathEmpty)
{
    MakeThreeLayers();
    const DocState saved = Capture(g_AppContext.m_CompositeDoc);
    const std::string path = testutil::ScratchPath("cmd-open.flpd");
    ASSERT_TRUE(SaveProject(&g_AppContext.m_CompositeDoc, g_AppContext.m_pLayerHistory, path.c_str(), FALSE));
    // Replaces the document by a tiny one and sets another path, so that the layers found
    // afterwards can only come from the project file and the empty path only from opening it.
    ResetDocument(2, 2, 0xFF000000);
    strcpy(g_AppContext.m_szDocPath, "C:\\other.bmp");
    // Goes through Doc_Open and the file dialog this time, which covers the way from the command
    // to the loader.
    FileChooserAnswer chooser(path);
    ASSERT_EQ(0, Exec("Doc_Open"));
    EXPECT_TRUE(saved == Capture(g_AppContext.m_CompositeDoc)) << Capture(g_AppContext.m_CompositeDoc).Describe();
    EXPECT_STREQ("", g_AppContext.m_szDocPath);
    EXPECT_EQ(std::vector<std::string>{StepText(255, 0, Text("His_open").c_str())}, Steps());
}

// A file that cannot be read costs neither the open document nor its history nor its path.
TEST_F(LoadImageOrProjectTest, AFileThatCannotBeReadChangesNothing)
{
    const std::string missing = testutil::ScratchPath("cmd-missing.bmp");
    // Scratch files can survive an earlier run, so the one that should be missing is deleted
    // first.
    remove(missing.c_str());
    auto write = [](const char* name, const std::string& bytes) {
        const std::string path = testutil::ScratchPath(name);
        FILE* f = fopen(path.c_str(), "wb");
        if (f) {
            fwrite(bytes.data(), 1, bytes.size(), f);
            fclose(f);
        }
        return path;
    };
    // A project whose header is right and whose stream is not.
    const std::string badProject = write("cmd-bad.flpd", std::string("FLPD\x01\0\0\0", 8) + std::string(16, '\0') + "junk");
    const std::string text = write("cmd-text.bmp", "just some text, not a picture");
    std::string truncated;
    {
        const std::string good = WritePictureFile("cmd-good.bmp", 40, 30, [](int, int) { return 0xFF808080u; });
        FILE* f = fopen(good.c_str(), "rb");
        ASSERT_TRUE(f);
        char head[80];
        // The first 80 bytes begin like a sound bitmap but stop long before the 1200 pixels of a
        // 40 by 30 picture, so reading fails only after a good start.
        ASSERT_EQ(sizeof head, fread(head, 1, sizeof head, f));
        fclose(f);
        truncated = write("cmd-short.bmp", std::string(head, sizeof head));
    }
    for (const std::string& path : {missing, badProject, text, truncated}) {
        SCOPED_TRACE(path);
        MakeThreeLayers();
        // With the second step current, a loader that cleared or restarted the history before
        // reading the file would be caught by both the step list and the position.
        ASSERT_EQ(0, Exec("Doc_SelectAll"));  // a history of two steps, the second current
        strcpy(g_AppContext.m_szDocPath, "C:\\before.bmp");
        const DocState before = Capture(g_AppContext.m_CompositeDoc);
        const std::vector<std::string> steps = Steps();
        MessageBoxAnswerer boxes;
        EXPECT_EQ(E_FAIL, LoadImageOrProject(path.c_str()));
        ASSERT_EQ(1u, boxes.boxes.size());
        EXPECT_EQ(Text("can't open"), boxes.boxes[0].text);
        EXPECT_EQ(MainWnd().m_hWnd, boxes.boxes[0].hOwner);
        EXPECT_TRUE(before == Capture(g_AppContext.m_CompositeDoc));
        EXPECT_EQ(steps, Steps());
        EXPECT_EQ(2, CurrentStep());
        EXPECT_STREQ("C:\\before.bmp", g_AppContext.m_szDocPath);
        // and the history still works
        EXPECT_EQ(0, Exec("UI_HistoryBackward"));
        // Undoing the selection must remove the mask, which shows that the first step's stored
        // state has survived the failed load and not just its entry in the list.
        EXPECT_FALSE(g_AppContext.m_CompositeDoc.m_SelMask.m_pData);
    }
}

}  // namespace
