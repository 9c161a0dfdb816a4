// A stand-in for Fennlight in plug-in mode, registered as ApplicationPath by the plug-in tests:
// takes "-iN path" as the editor does, then answers as FL_STUB_EDITOR says:
//   none            reads the exchange file and deletes it, writes nothing (the user said No)
//   bgra:B,G,R,A    writes a result of the picture's size with every pixel B, G, R, A
//   wrongsize       writes a result one column wider than the picture
//   short           writes a result five bytes short
//   fail            touches nothing and ends with exit code 3 (could not take the picture)
//   psd             writes "<path>.24bit.psd" (the answer for a flat picture)
// FL_STUB_REPORT names a file that gets the arguments (first line), whether a PSD of an earlier
// run was there at the start (second line), and beside it (".in") a copy of the exchange file.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

std::string Env(const char* name)
{
    char buf[1024] = {};
    const DWORD n = ::GetEnvironmentVariableA(name, buf, sizeof buf);
    return n && n < sizeof buf ? std::string(buf) : std::string();
}

bool ReadAll(const std::string& path, std::vector<unsigned char>* data)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    unsigned char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        data->insert(data->end(), buf, buf + n);
    fclose(f);
    return true;
}

void WriteAll(const std::string& path, const std::vector<unsigned char>& data)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return;
    fwrite(data.data(), 1, data.size(), f);
    fclose(f);
}

void PutHeader(std::vector<unsigned char>* out, int32_t w, int32_t h)
{
    for (int32_t v : {w, h})
        for (int b = 0; b < 4; ++b)
            out->push_back((unsigned char)((uint32_t)v >> (8 * b)));
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR lpCmdLine, int)
{
    const std::string args = lpCmdLine ? lpCmdLine : "";
    std::string path;
    // "-iN" then the path, quoted or the rest of the line
    size_t p = args.find("-i");
    if (p != std::string::npos && p + 3 <= args.size()) {
        p += 3;
        while (p < args.size() && args[p] == ' ')
            ++p;
        if (p < args.size() && args[p] == '"') {
            const size_t q = args.find('"', p + 1);
            path = args.substr(p + 1, q == std::string::npos ? std::string::npos : q - p - 1);
        } else {
            path = args.substr(p);
        }
    }
    const std::string psd = path + ".24bit.psd";

    const std::string report = Env("FL_STUB_REPORT");
    std::vector<unsigned char> in;
    const bool haveInput = ReadAll(path, &in);
    if (!report.empty()) {
        const bool stalePsd = ::GetFileAttributesA(psd.c_str()) != INVALID_FILE_ATTRIBUTES;
        std::string text = args + "\n" + (stalePsd ? "psd" : "nopsd") + "\n";
        WriteAll(report, std::vector<unsigned char>(text.begin(), text.end()));
        if (haveInput)
            WriteAll(report + ".in", in);
    }

    const std::string mode = Env("FL_STUB_EDITOR");
    if (mode == "fail")
        return 3;
    if (!haveInput || in.size() < 8)
        return -1;
    int32_t w = 0, h = 0;
    memcpy(&w, in.data(), 4);
    memcpy(&h, in.data() + 4, 4);
    ::DeleteFileA(path.c_str());  // the editor deletes what it has read

    std::vector<unsigned char> out;
    if (mode.rfind("bgra:", 0) == 0 || mode == "wrongsize" || mode == "short") {
        unsigned b = 0, g = 0, r = 0, a = 255;
        if (mode.rfind("bgra:", 0) == 0)
            sscanf(mode.c_str() + 5, "%u,%u,%u,%u", &b, &g, &r, &a);
        const int32_t ow = mode == "wrongsize" ? w + 1 : w;
        PutHeader(&out, ow, h);
        for (int64_t i = 0; i < (int64_t)ow * h; ++i)
            for (unsigned v : {b, g, r, a})
                out.push_back((unsigned char)v);
        if (mode == "short")
            out.resize(out.size() - 5);
        WriteAll(path, out);
    } else if (mode == "psd") {
        const char text[] = "8BPS stand-in";
        WriteAll(psd, std::vector<unsigned char>(text, text + sizeof text));
    }
    return 0;
}
