// Shared pieces of the context's tests: a settings file of the test's own.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "TestApp.h"
#include "tests/common/TestUtil.h"

namespace contexttest {

// Makes path the class library's profile file, as the context's Init does with its own.
inline void UseProfile(const std::string& path)
{
    free((void*)theApp.m_pszProfileName);
    theApp.m_pszProfileName = _strdup(path.c_str());
}

// A fresh, empty settings file in the scratch folder, installed as the profile file.
inline std::string FreshProfile(const char* name)
{
    const std::string path = testutil::ScratchPath(name);
    remove(path.c_str());
    UseProfile(path);
    return path;
}

// The test program's folder, with its trailing backslash.
inline std::string ExeFolder()
{
    char exe[MAX_PATH] = "";
    ::GetModuleFileNameA(nullptr, exe, sizeof(exe));
    char* slash = strrchr(exe, '\\');
    if (slash)
        slash[1] = 0;
    return exe;
}

}  // namespace contexttest
