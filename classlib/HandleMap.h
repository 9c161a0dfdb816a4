// Wrapper objects for handles the program did not wrap itself (FromHandle of a window, device
// context, GDI object or menu). They are made on demand, kept per thread, and deleted at idle
// time (AfxDeleteTempMaps), so a pointer from FromHandle is only good until the thread next
// runs its idle processing.
#pragma once

#include <map>

#include "classlib/Object.h"

namespace fl_detail {

struct TempMapBase {
    TempMapBase* next = nullptr;
    virtual void Clear() = 0;
    virtual ~TempMapBase() = default;
};

// Every temporary map of the calling thread, for AfxDeleteTempMaps.
void RegisterTempMap(TempMapBase* pMap);

template <class HANDLE_T, class OBJ>
struct TempMap : TempMapBase {
    std::map<HANDLE_T, OBJ*> objects;
    OBJ* Get(HANDLE_T h, OBJ* (*pfnMake)(HANDLE_T))
    {
        auto it = objects.find(h);
        if (it != objects.end())
            return it->second;
        OBJ* p = pfnMake(h);
        objects[h] = p;
        return p;
    }
    void Clear() override
    {
        std::map<HANDLE_T, OBJ*> old;
        old.swap(objects);
        for (auto& kv : old)
            OBJ::DeleteTemporary(kv.second);
    }
};

template <class HANDLE_T, class OBJ>
TempMap<HANDLE_T, OBJ>& ThreadTempMap()
{
    static thread_local TempMap<HANDLE_T, OBJ>* pMap = nullptr;
    if (!pMap) {
        pMap = new TempMap<HANDLE_T, OBJ>;
        RegisterTempMap(pMap);
    }
    return *pMap;
}

}  // namespace fl_detail

// Deletes the calling thread's temporary wrapper objects.
void AfxDeleteTempMaps();
