// A stand-in for the maker's photo program, for the photo-program scenarios: started as the
// editor starts it ("Lumenpad.exe" -i <document>), it reads the layer-document file, writes the
// current layer retouched (every colour inverted) as a BMP at the document's path with ".bmp"
// appended, and leaves the document file damaged, as a program may leave it. What it does is
// chosen by a file "mode.txt" beside it: "invert" (the default), "resize" (a picture one pixel
// wider: not the layer's size) or "none" (no picture). Its command line goes into "args.txt"
// beside it, one argument a line, so that a scenario can see how the path arrived.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/LayerDoc.h"
#include "imaging/LPImage.h"

namespace {

std::string Folder()
{
    char exe[MAX_PATH];
    const DWORD n = ::GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string path(exe, n);
    return path.substr(0, path.find_last_of('\\') + 1);
}

std::string Mode()
{
    char mode[32] = "invert";
    if (FILE* fp = fopen((Folder() + "mode.txt").c_str(), "rb")) {
        const size_t n = fread(mode, 1, sizeof mode - 1, fp);
        mode[n] = 0;
        fclose(fp);
    }
    std::string m = mode;
    while (!m.empty() && (m.back() == '\r' || m.back() == '\n' || m.back() == ' '))
        m.pop_back();
    return m;
}

}  // namespace

int main(int argc, char** argv)
{
    if (FILE* fp = fopen((Folder() + "args.txt").c_str(), "wb")) {
        for (int i = 0; i < argc; ++i)
            fprintf(fp, "%s\n", argv[i]);
        fclose(fp);
    }
    if (argc != 3 || strcmp(argv[1], "-i") != 0)
        return 2;
    const std::string document = argv[2];
    CLayerDoc doc;
    FILE* fp = fopen(document.c_str(), "rb");
    if (!fp)
        return 3;
    const BOOL read = doc.Read(fp);
    fclose(fp);
    CLayer* layer = doc.GetCurLayer();
    if (!read || !layer || !layer->m_Image.m_pData)
        return 4;
    // The document left behind cut short: the editor must not depend on reading it back.
    if (FILE* out = fopen(document.c_str(), "wb")) {
        fwrite("broken", 1, 6, out);
        fclose(out);
    }
    const std::string mode = Mode();
    if (mode == "none")
        return 0;
    const CLPImage& image = layer->m_Image;
    CLPImage result;
    if (result.Create(image.m_nWidth + (mode == "resize" ? 1 : 0), image.m_nHeight) != 0)
        return 5;
    for (UINT y = 0; y < result.m_nHeight; ++y)
        for (UINT x = 0; x < result.m_nWidth; ++x) {
            const CPixel p = x < image.m_nWidth ? image.GetPixel2((int)x, (int)y) : CPixel::FromBGRA(0, 0, 0, 255);
            result.PutPixel((int)x, (int)y, CPixel::FromBGRA((BYTE)(255 - p.blue), (BYTE)(255 - p.green), (BYTE)(255 - p.red), 255));
        }
    return result.SaveToFile((document + ".bmp").c_str()) == 0 ? 0 : 6;
}
