/*
 * Looks up the program's texts by key, without regard to letter case. LoadDefaultTexts copies the
 * built-in rows into m_Texts and has to run before the first lookup, or the table finds nothing.
 * GetText then tries two keys answered from members, the table by way of FindText, and last the
 * settings file. GetTextBuf wraps GetText for callers that need a plain character pointer, at the
 * price of one buffer shared by all its calls.
 */
#include "foundation/AppContext.h"

#include <cstring>

namespace {

// The built-in texts, in the order the table is filled. Each row must fit a TextItem, which
// the compiler checks. Texts are GBK: the sources are compiled with the GBK execution
// character set. The three web addresses are those of this deployment.
const TextItem s_DefaultTexts[] = {
    {"Tittle", "Fennlight"},
    {"open", "打开文件"},
    {"save", "存储文件"},
    {"hideview", "显示/隐藏"},
    {"tablayer", "图层"},
    {"tabmask", "选区"},
    {"tabhistory", "历史"},
    {"tabwizard", "帮助和提示"},
    {"can't open", "不能打开文件"},
    {"createsel", "创建一个复杂选择区域"},
    {"nohelp", "暂时没有帮助和提示。"},
    {"helpcrop", "拖动鼠标画出裁剪框，拖动边框和角点可以调整，用方向键可以微调位置。\r\n在框内双击或者点击面板上的应用按钮完成裁剪。"},
    {"helppolygonsel", "通过连续左键点击选区边界，获得选区。右键点击则可退回上一个拐点。\r\n移动到起始点点击或者在中途双击可以结束选择。"},
    {"normalsel", "使用矩形、椭圆、套索、多边形等普通选择工具手工创建选区"},
    {"puresel", "如果是在影棚采用蓝色、绿色等非主体颜色背景幕进行的拍摄，可以使用此方法尝试自动去除背景"},
    {"inoutsel", "通过简单指定物体的内外轮廓，让程序智能的推断出真实的边缘"},
    {"afteropen", "现在打开了一个文件，一般来说，要抠图的话，您需要先创建一个选择区域，然后根据需求选择对应功能"},
    {"croptip", "裁剪工具"},
    {"polygonseltip", "多边形选择工具"},
    {"outpolygonseltip", "外轮廓多边形选择工具"},
    {"inpolygonseltip", "内轮廓多边形选择工具"},
    {"modifypolygonseltip", "修改选区多边形工具"},
    {"buildseltip", "根据内外轮廓创建选区"},
    {"buildseltext", "运算创建"},
    {"bkmodecolor", "使用单色作为背景测试选区"},
    {"bkmodeblock", "使用块状图作为背景测试选区"},
    {"bkmodeimage", "使用自选图案作为背景测试选区"},
    {"erasesel", "抹除选区工具"},
    {"eraseseltip", "在图像上涂抹，把涂抹过的部分从选区中抹除。"},
    {"helpfreesel", "按住左键沿物体边缘拖动，画出任意形状的选区，松开左键自动闭合。"},
    {"freeseltip", "套索自由选择工具"},
    {"helprectsel", "按住左键拖动，画出矩形选区。"},
    {"rectseltip", "矩形选择工具"},
    {"helproundsel", "按住左键拖动，画出椭圆选区。"},
    {"roundseltip", "椭圆选择工具"},
    {"helpmagicsel", "点击选区周围相似颜色像素作为选区。"},
    {"magicseltip", "相似选择工具"},
    {"freepaint", "自由绘图工具"},
    {"freepainthelp", "按住左键拖动，用当前颜色在当前图层上自由绘图。"},
    {"pickbkcolor", "指定背景颜色吸管工具"},
    {"pickbkhelp", "通过点击，指定或者重新指定背景画幕颜色。"},
    {"zoom", "放大/缩小视图工具"},
    {"zoomhelp", "按住Shift缩小，按住Ctrl成为漫游工具。\n在任何时候，滚动鼠标滚轮或者利用热键Ctrl +/-可以实现放大缩小视图。"},
    {"bkmodemask", "使用黑白蒙版作为背景测试选区"},
    {"chbk", "把背景替换成其他图像，可能会改变整个画布的尺寸"},
    {"delbk", "如果原本就是背景了，就不能删除了"},
    {"mask", "输出到一个通道中，通过‘查看-通道窗口’可以看到"},
    {"sepbk", "由于背景不支持透明，所以如果原本就是背景，将按照复制选择到新图层处理"},
    {"isbkwarning", "由于此图层如果原本就是背景，此操作会造成背景不支持的透明状态，所以将按照复制选择到新图层处理"},
    {"except", "发生异常，操作失败"},
    {"helptrans", "自由变形工具可以对当前图层当前选区进行旋转、移动等变形, 用鼠标进行操作，用键盘可以微调位置，"},
    {"transtip", "自由变形工具"},
    {"transerr", "自由变形工具需要在非背景图层上才能使用"},
    {"erase", "抹除图层工具"},
    {"erasehelp", "在当前图层上涂抹，把涂抹过的部分变为透明；在背景图层上则涂成当前颜色。"},
    {"erasewar", "此工具不能在隐藏图层上使用"},
    {"algorithm", "算法设置"},
    {"lpwarning", "在外部处理过程中，图像尺寸发生变化，无法对应原图，处理结果被舍弃。"},
    {"TL_new", "创建新的图层"},
    {"TL_delete", "删除当前图层"},
    {"TL_mergedown", "向下合成"},
    {"bm_normal", "正常"},
    {"bm_darken", "变暗"},
    {"bm_lighten", "变亮"},
    {"bm_color", "颜色"},
    {"bm_lum", "亮度"},
    {"bm_mul", "正片叠底"},
    {"bm_screen", "屏幕"},
    {"bm_overlay", "叠加"},
    {"bm_hlit", "强光"},
    {"bm_slit", "柔光"},
    {"bm_dif", "差值"},
    {"TL_open", "从文件创建图层"},
    {"His_open", "打开文件"},
    {"His_select", "更改选区"},
    {"His_selectnone", "取消选区"},
    {"His_delete", "删除选择内容"},
    {"His_deleteinv", "删除非选择内容"},
    {"Magic_tolerance", "宽容度"},
    {"His_deletelayer", "删除图层"},
    {"His_flatimage", "合并所有图层"},
    {"His_layerlocatechange", "图层顺序"},
    {"His_layerpropertychange", "图层属性"},
    {"His_mergedownlayer", "向下合并"},
    {"His_newlayer", "新图层"},
    {"His_openlayer", "从文件创建图层"},
    {"His_selandproc", "复杂选择和处理"},
    {"His_curlayer", "更改当前图层"},
    {"His_bkpicker", "自动去背"},
    {"His_inout", "自动去背"},
    {"Ciop_namelimit", "图层的名字应小于32个字节或16个汉字"},
    {"texthelp", "请在指定地方点击左键开始输入"},
    {"texttip", "文字工具"},
    {"His_ImageSize", "图像尺寸"},
    {"His_CavasSize", "画布尺寸"},
    {"movtooltip", "移动工具"},
    {"movtoolhelp", "通过拖拽或者用键盘方向键移动图层"},
    {"moverror", "移动工具只能在非背景层，或者存在选区的时候使用"},
    {"Paste", "粘贴"},
    {"Reg_error", "修改注册表失败"},
    {"His_Feature", "羽化选区"},
    {"His_FlipH", "水平翻转"},
    {"His_FlipV", "垂直翻转"},
    {"His_RotateRight", "右旋90度"},
    {"His_RotateLeft", "左旋90度"},
    {"smartin", "智能收缩选区"},
    {"cameratooltip", "照相机笔刷"},
    {"cameratoolhelp", "点击被模仿部位，确定样本来源，然后在待修改区域通过涂抹，把样本源复制上去。点鼠标右键重新开始取样。"},
    {"injecttip", "内轮廓采样工具"},
    {"injecthelp", "点击被选择目标上很难被内轮廓选择和包含到的点，将其加入到内轮廓选区里。"},
    {"injecterr", "请先选择内轮廓"},
    {"smartadjtip", "局部选区调整工具"},
    {"smartadjhelp", "先用吸管在前景处点取前景色，在背景处点取背景色，然后在内外轮廓之间的边缘处涂抹，自动调整这里的选区。\r\n按住Shift只增加选区，按住Ctrl只减少选区。"},
    {"smartadjerr", "您需要移动到前后景处，用吸管选择前景色和背景色，才能对此区域进行自动调整"},
    {"forepainttip", "补充选择刷"},
    {"forepainthelp", "在被误抹除的主体部分上涂抹，把原图补回到选区中。"},
    {"fill", "填充选区"},
    {"cantsel", "需要创建复杂选区的图层，不能带有透明度信息"},
    {"isbktip", "接下来，选择一种抠图办法进行前景选取，建议使用左边工具栏上的'创建复杂选区'向导。\r\n完成后选择删除不需要的背景(即此前景图原来的背景)结束合成。\r\n注意因为背景已经读入了，选择完后没有必要再点一次'我要换背景'。"},
    {"isforetip", "接下来，您需要选择一种抠图办法进行前景选取。"},
    {"lpnotfound", "没有在您的系统中发现安装Lumenpad 4.6以上版本, Lumenpad是配套的照片调整工具，可以免费试用。\r\n您愿意现在下载安装吗？"},
    {"lpdwonload", "http://www.fennlight.com/chs/download.htm"},
    {"orgshow", "原图"},
    {"forum", "http://bbs.fennlight.com/"},
    {"cropsize", "%d x %d,左:%d 右:%d 上:%d 下:%d"},
    {"hidestr", "*感谢您使用Fennlight！——Fennlight开发组"},
    {"twdoc", "工程文件格式(*.flpd)|*.flpd||"},
    {"saveerr", "存储文件发生错误，请检查路径和写权限。"},
    {"compressed", "压缩到%.2fK字节"},
    {"openfiletype", "所有支持格式|*.bmp;*.jpg;*.jpeg;*.gif;*.pcx;*.psd;*.tif;*.tiff;*.tga;*.png;*.flpd|Windows Bitmap Files(*.bmp)|*.bmp|Jpeg Files(*.jpg;*.jpeg)|*.jpg;*.jpeg|Tagged Image File Format(*.tif;*.tiff)|*.tif;*.tiff|Compuserve GIF(*.gif)|*.gif|Portable Network Graphics(*.png)|*.png|Zsoft PaintBrush Fils(*.pcx)|*.pcx|Truevision Targa(*.tga)|*.tga|工程文件(*.flpd)|*.flpd||"},
    {"pluginask", "已经产生了抠图数据，应用到Photoshop吗？"},
    {"cannotsave", "想存盘吗？您现在看到的只是测试结果，要存盘必须通过确认返回到合成状态才行。"},
    {"selshink", "缩小选区"},
    {"helpdesat", "在物体边缘涂抹，去掉原背景留下的偏色。"},
    {"desattip", "去色工具"},
    {"inpaint", "智能修补"},
    {"inpainterr", "修补错误，可能选区太靠近边界，或者无法找到足够修补样本。\r\n如果靠近边界，建议用画布尺寸功能事先扩展，处理后再裁剪回原样。"},
    {"savewar", "此操作将放弃现在的编辑结果，继续吗？"},
    {"onlybaselayer", "此工具只能用于背景图层"},
    {"backtocompose", "为了存储，您打算确定当前抠图结果并返回到合成状态吗？"},
    {"stroke", "选区描边"},
    {"TL_save", "将当前图层存储为文件"},
    {"leavesel", "退回合成状态"},
    {"movesel", "移动选区"},
    {"pickertip", "吸管工具"},
    {"pickerhelp", "点击图片上某一点，获取其颜色作为当前颜色"},
    {"help", "帮助文件"},
    {"blurbk", "模糊原有背景，通过模拟浅景深镜头模糊效果,分离前后景"},
    {"lensblur", "失焦模糊"},
    {"batchpure", "批量抠取和当前打开照片同背景幕布的照片"},
    {"diffsel", "通过对比含有拍摄目标的图片和原始背景图片的差异，进行抠图"},
    {"openflatfiletype", "所有支持格式|*.bmp;*.jpg;*.jpeg;*.gif;*.pcx;*.tif;*.tiff;*.tga;||"},
    {"batover", "批处理结束，请到指定目录寻找抠图结果PNG文件"},
    {"lastbat", "完成批处理"},
    {"batnext", "下一张 >"},
    {"oldplugin", "您目前安装的Fennlight插件版本过老，无法兼容运行。请退出插件，并使用正常方式启动Fennlight，利用菜单\r\nPS插件-安装插件\r\n命令安装对应版本。"},
    {"oldplugindetect", "您目前安装的Fennlight插件版本过老，无法兼容运行。需要重新安装插件部分。"},
    {"normalseltip", "按住Shift:加入到现有选择，按Ctrl:从现有选择减去，按空格:放大视图便于选择。用方向键盘可以微调选区位置。"},
    {"changebkimg", "抠图后换背景"},
    {"expandsel", "扩大选择"},
    {"tabBlue1", "参数"},
    {"tabBlue2", "力度"},
    {"tabBlue3", "清理"},
    {"font", "宋体"},
    {"nomask", "现在还没有抠图"},
    {"inputnum", "请输入%d-%d的整数"},
    {"homesite", "http://www.fennlight.com/chs"},
};

// Keys are ASCII; letters fold without regard to case, other bytes compare as they are.
bool EqualNoCase(const char* a, const char* b)
{
    // Both pointers are read at once, so neither may be null, and both strings must end in a zero
    // byte.
    for (;; ++a, ++b) {
        unsigned char ca = (unsigned char)*a, cb = (unsigned char)*b;
        // Folding by hand covers A to Z alone and does not depend on the locale: "SAVE" equals
        // "save", while a byte above 127 must match exactly.
        if (ca >= 'A' && ca <= 'Z')
            ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z')
            cb += 'a' - 'A';
        // This test comes before the one for the end, so a key that is only the start of another
        // fails here: "open" against "openfiletype" compares 0 with 'f' at the fifth byte. Once
        // past it both bytes are equal, and testing one of them for zero is enough.
        if (ca != cb)
            return false;
        if (!ca)
            return true;
    }
}

}  // namespace

// Returns the text as it is stored; marks such as the %d in "cropsize" are left for the caller to
// fill in. The two keys tested first are answered before the table is searched, so a table row
// under either name would never be reached.
CString CAppContext::GetText(LPCSTR lpszKey)
{
    if (EqualNoCase(lpszKey, "Workdir"))
        return m_szWorkDir;
    if (EqualNoCase(lpszKey, "Profile"))
        return m_szProfile;
    const int i = FindText(lpszKey);
    if (i >= 0)
        return m_Texts[(size_t)i].text;
    // The settings file can supply texts the table lacks, never replace its rows.
    CWinApp* pApp = AfxGetApp();
    // A key found nowhere gives an empty string rather than an error, and so does a lookup while
    // there is no application object.
    return pApp ? pApp->GetProfileString("Str", lpszKey, "") : CString();
}

// The result points into a static buffer, because the CString holding the text is gone when the
// function returns. The next call overwrites it, so a caller that needs two texts at once must
// copy the first or use GetText.
LPCSTR CAppContext::GetTextBuf(LPCSTR lpszKey)
{
    static char s_szBuf[512];
    const CString text = GetText(lpszKey);
    size_t n = (size_t)text.GetLength();
    // Longer texts are cut to leave room for the closing zero: one of 600 bytes keeps its first
    // 511, and the zero goes to index 511. The limit counts bytes, not characters, and a GBK
    // Chinese character takes two.
    if (n > sizeof(s_szBuf) - 1)
        n = sizeof(s_szBuf) - 1;
    memcpy(s_szBuf, (LPCSTR)text, n);
    s_szBuf[n] = 0;
    return s_szBuf;
}

// Searches from the front, so the first of several rows with the same key wins. With the default
// rows loaded, "SAVE" gives 2, after "Tittle" at 0 and "open" at 1. The result is -1 when no row
// matches, which callers must test before using it as an index.
int CAppContext::FindText(LPCSTR lpszKey) const
{
    for (size_t i = 0; i < m_Texts.size(); ++i) {
        if (EqualNoCase(m_Texts[i].key, lpszKey))
            return (int)i;
    }
    return -1;
}

// Replaces whatever the table held, so a second call leaves one set of rows, not two.
void CAppContext::LoadDefaultTexts()
{
    m_Texts.clear();  // keeps the storage
    // Rows are appended in source order, so a row's position in s_DefaultTexts is also the index
    // FindText returns for it.
    for (const TextItem& item : s_DefaultTexts)
        m_Texts.push_back(item);
}
