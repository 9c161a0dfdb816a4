// The built-in text table and the text lookup: reserved path keys, the table, the settings
// file's "Str" section and the shared buffer.
#include "foundation/AppContext.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "ContextTestUtil.h"

using contexttest::FreshProfile;

namespace {

// Every key of the table, in the order the program's texts are looked up by.
const char* const kKeys[] = {
    "Tittle", "open", "save", "hideview", "tablayer", "tabmask", "tabhistory", "tabwizard", "can't open",
    "createsel", "nohelp", "helpcrop", "helppolygonsel", "normalsel", "puresel", "inoutsel", "afteropen", "croptip",
    "polygonseltip", "outpolygonseltip", "inpolygonseltip", "modifypolygonseltip", "buildseltip", "buildseltext",
    "bkmodecolor", "bkmodeblock", "bkmodeimage", "erasesel", "eraseseltip", "helpfreesel", "freeseltip",
    "helprectsel", "rectseltip", "helproundsel", "roundseltip", "helpmagicsel", "magicseltip", "freepaint",
    "freepainthelp", "pickbkcolor", "pickbkhelp", "zoom", "zoomhelp", "bkmodemask", "chbk", "delbk", "mask", "sepbk",
    "isbkwarning", "except", "helptrans", "transtip", "transerr", "erase", "erasehelp", "erasewar", "algorithm",
    "lpwarning", "TL_new", "TL_delete", "TL_mergedown", "bm_normal", "bm_darken", "bm_lighten", "bm_color", "bm_lum",
    "bm_mul", "bm_screen", "bm_overlay", "bm_hlit", "bm_slit", "bm_dif", "TL_open", "His_open", "His_select",
    "His_selectnone", "His_delete", "His_deleteinv", "Magic_tolerance", "His_deletelayer", "His_flatimage",
    "His_layerlocatechange", "His_layerpropertychange", "His_mergedownlayer", "His_newlayer", "His_openlayer",
    "His_selandproc", "His_curlayer", "His_bkpicker", "His_inout", "Ciop_namelimit", "texthelp", "texttip",
    "His_ImageSize", "His_CavasSize", "movtooltip", "movtoolhelp", "moverror", "Paste", "Reg_error", "His_Feature",
    "His_FlipH", "His_FlipV", "His_RotateRight", "His_RotateLeft", "smartin", "cameratooltip", "cameratoolhelp", "injecttip",
    "injecthelp", "injecterr", "smartadjtip", "smartadjhelp", "smartadjerr", "forepainttip", "forepainthelp", "fill",
    "cantsel", "isbktip", "isforetip", "lpnotfound", "lpdwonload", "orgshow", "forum", "cropsize", "hidestr", "twdoc",
    "saveerr", "compressed", "openfiletype", "pluginask", "cannotsave", "selshink", "helpdesat", "desattip",
    "inpaint", "inpainterr", "savewar", "onlybaselayer", "backtocompose", "stroke", "TL_save", "leavesel", "movesel",
    "pickertip", "pickerhelp", "help", "blurbk", "lensblur", "batchpure", "diffsel", "openflatfiletype", "batover",
    "lastbat", "batnext", "oldplugin", "oldplugindetect", "normalseltip", "changebkimg", "expandsel", "tabBlue1",
    "tabBlue2", "tabBlue3", "font", "nomask", "inputnum", "homesite",
};

// The expected Chinese texts are spelled as byte escapes, so the comparison does not depend on how
// the compiler reads this file's encoding. A hex escape swallows every hex digit after it, so a
// plain character that follows one must not be 0-9 or a-f in either case.
const char kHisOpen[] = "\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE";                                         // 打开文件
const char kExcept[] = "\xB7\xA2\xC9\xFA\xD2\xEC\xB3\xA3\xA3\xAC\xB2\xD9\xD7\xF7\xCA\xA7\xB0\xDC";  // 发生异常，操作失败

// Each test gets its own fixture object, and SetUp gives it a new profile and a reloaded table, so
// settings written by one test are not meant to reach another.
class TextLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Ini = FreshProfile("texts.ini");
        g_AppContext.InitWorkDir();
        // Copied after InitWorkDir, so the test's own file is the profile in force whatever that
        // call leaves in m_szProfile.
        strcpy(g_AppContext.m_szProfile, m_Ini.c_str());
        g_AppContext.LoadDefaultTexts();
    }
    // Kept as a member because it is also the expected answer for the PROFILE key.
    std::string m_Ini;
};

TEST_F(TextLookup, KeysResolveToPathsThenTableThenSettingsThenNothing)
{
    // The three keys separate the lookup stages: "His" only begins table keys such as "His_open",
    // "except" is a table key itself, and "expect" differs from it by two swapped letters and is
    // in no table row.
    ASSERT_TRUE(g_AppContext.WriteString("His", "from the settings"));
    ASSERT_TRUE(g_AppContext.WriteString("except", "not this"));
    ASSERT_TRUE(g_AppContext.WriteString("expect", "the settings' text"));
    const std::string workdir = contexttest::ExeFolder();
    struct Case {
        const char* key;
        std::string text;
    } cases[] = {
        {"WORKDIR", workdir},
        {"workdir", workdir},
        {"WorkDir", workdir},
        {"PROFILE", m_Ini},
        {"profile", m_Ini},
        {"HIS_OPEN", kHisOpen},
        {"His", "from the settings"},  // a prefix of table keys is no key of the table
        {"except", kExcept},           // the table wins over the settings file
        {"expect", "the settings' text"},
        {"nowhere", ""},
    };
    for (const Case& c : cases) {
        // Both ways of reading must agree for each key. Since the expected side is a std::string,
        // contents are compared, not pointers, and an unknown key has to give an empty text, not a
        // null pointer.
        EXPECT_EQ(c.text, (LPCSTR)g_AppContext.GetText(c.key)) << c.key;
        EXPECT_EQ(c.text, g_AppContext.GetTextBuf(c.key)) << c.key;
    }
}

TEST_F(TextLookup, TableHoldsEveryKeyOnceInOrder)
{
    const size_t count = sizeof(kKeys) / sizeof(kKeys[0]);
    // A fatal check, because the loop below indexes m_Texts by positions of kKeys. A row added to
    // the table needs the same key at the same position here.
    ASSERT_EQ(count, g_AppContext.m_Texts.size());
    for (size_t i = 0; i < count; ++i) {
        EXPECT_STREQ(kKeys[i], g_AppContext.m_Texts[i].key) << i;
        // the first match, in any letter case, is the row itself: no key repeats another
        std::string upper = kKeys[i];
        // The cast keeps the argument in the range toupper accepts, since a plain char may be
        // negative.
        for (char& c : upper)
            c = (char)toupper((unsigned char)c);
        // If "open", row 1, came again as "OPEN" in row 20, the pass for row 20 would get 1 back
        // and fail.
        EXPECT_EQ((int)i, g_AppContext.FindText(upper.c_str())) << kKeys[i];
    }
    EXPECT_EQ(-1, g_AppContext.FindText("His"));

    // reloading starts over in the same storage
    const TextItem* rows = g_AppContext.m_Texts.data();
    // An equal count shows that the old rows were dropped and not appended to, which would double
    // it. The old pointer is only compared, never read through, so a reallocation would fail the
    // test without touching freed memory.
    g_AppContext.LoadDefaultTexts();
    EXPECT_EQ(count, g_AppContext.m_Texts.size());
    EXPECT_EQ(rows, g_AppContext.m_Texts.data());
}

TEST_F(TextLookup, TextsAreTheProgramsGbkBytes)
{
    // Entries with %d or %.2f are expected back with their conversions unexpanded; filling in the
    // values is left to the caller.
    const struct {
        const char* key;
        const char* bytes;
    } cases[] = {
        {"Tittle", "Fennlight"},
        {"Reg_error", "\xD0\xDE\xB8\xC4\xD7\xA2\xB2\xE1\xB1\xED\xCA\xA7\xB0\xDC"},  // 修改注册表失败
        {"font", "\xCB\xCE\xCC\xE5"},                                                 // 宋体
        {"bm_dif", "\xB2\xEE\xD6\xB5"},                                               // 差值
        {"His_CavasSize", "\xBB\xAD\xB2\xBC\xB3\xDF\xB4\xE7"},                        // 画布尺寸
        {"cropsize", "%d x %d,\xD7\xF3:%d \xD3\xD2:%d \xC9\xCF:%d \xCF\xC2:%d"},
        {"compressed", "\xD1\xB9\xCB\xF5\xB5\xBD%.2fK\xD7\xD6\xBD\xDA"},
        {"inputnum", "\xC7\xEB\xCA\xE4\xC8\xEB%d-%d\xB5\xC4\xD5\xFB\xCA\xFD"},
        {"openflatfiletype", "\xCB\xF9\xD3\xD0\xD6\xA7\xB3\xD6\xB8\xF1\xCA\xBD|*.bmp;*.jpg;*.jpeg;*.gif;*.pcx;*.tif;*.tiff;*.tga;||"},
        {"lpdwonload", "http://www.fennlight.com/chs/download.htm"},
        {"homesite", "http://www.fennlight.com/chs"},
        {"forum", "http://bbs.fennlight.com/"},
    };
    // Each result is compared before the next lookup can overwrite the shared buffer.
    for (const auto& c : cases)
        EXPECT_STREQ(c.bytes, g_AppContext.GetTextBuf(c.key)) << c.key;

    // a two-line message: a carriage return and a line feed between its lines
    const std::string inpaint = (LPCSTR)g_AppContext.GetText("inpainterr");
    // Position 0 means the message begins with these bytes.
    EXPECT_EQ(0u, inpaint.find("\xD0\xDE\xB2\xB9\xB4\xED\xCE\xF3"));  // 修补错误
    EXPECT_NE(std::string::npos, inpaint.find("\r\n"));
    // The first line feed must belong to the first pair: with "\r\n" found at 20, '\n' must be
    // found at 21. A bare line feed earlier in the text would break this.
    EXPECT_EQ(inpaint.find('\n'), inpaint.find("\r\n") + 1);
}

TEST_F(TextLookup, SharedBufferHoldsTheFirst511BytesOfALongSetting)
{
    std::string value(600, 'x');
    // A repeating alphabet shows a cut or shift at the wrong place, which 600 equal letters would
    // hide. The last byte kept, index 510, is 'q', as 510 % 26 is 16.
    for (size_t i = 0; i < value.size(); ++i)
        value[i] = (char)('a' + i % 26);
    ASSERT_TRUE(g_AppContext.WriteString("longtext", value.c_str()));
    // GetText returns all 600 bytes, so the limit belongs to GetTextBuf alone: 511 bytes of text,
    // 512 with the terminating zero.
    EXPECT_EQ(value, (LPCSTR)g_AppContext.GetText("longtext"));
    EXPECT_EQ(value.substr(0, 511), g_AppContext.GetTextBuf("longtext"));
}

}  // namespace
