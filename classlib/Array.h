// Growable arrays. Indexes are ints, as in the code that uses them; out-of-range reads are a
// programming error and are not checked beyond what std::vector does.
#pragma once

#include <vector>

#include "classlib/AfxString.h"

// ARG_TYPE is the form in which elements are passed in: a const reference by default, a plain
// value for the pointer and integer arrays below.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
public:
    int GetSize() const { return (int)m_data.size(); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    BOOL IsEmpty() const { return m_data.empty(); }
    // New elements are value-initialised, which means zero for numbers and pointers. A negative
    // size empties the array.
    void SetSize(int nNewSize, int /*nGrowBy*/ = -1) { m_data.resize(nNewSize > 0 ? (size_t)nNewSize : 0); }
    void RemoveAll() { m_data.clear(); }

    TYPE GetAt(int i) const { return m_data[(size_t)i]; }
    void SetAt(int i, ARG_TYPE e) { m_data[(size_t)i] = e; }
    TYPE& ElementAt(int i) { return m_data[(size_t)i]; }
    const TYPE& operator[](int i) const { return m_data[(size_t)i]; }
    TYPE& operator[](int i) { return m_data[(size_t)i]; }
    TYPE* GetData() { return m_data.empty() ? nullptr : m_data.data(); }
    const TYPE* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }

    int Add(ARG_TYPE e) { m_data.push_back(e); return GetSize() - 1; }
    void SetAtGrow(int i, ARG_TYPE e)
    {
        // Writing index 5 in an array of 2 grows it to 6, with value-initialised elements at 2 to
        // 4.
        if (i >= GetSize())
            SetSize(i + 1);
        m_data[(size_t)i] = e;
    }
    void InsertAt(int i, ARG_TYPE e, int nCount = 1)
    {
        // A position behind the end is filled up first: InsertAt(4, e) on 2 elements grows to 4,
        // then inserts, giving 5.
        if (i > GetSize())
            SetSize(i);
        m_data.insert(m_data.begin() + i, (size_t)nCount, e);
    }
    // The whole range must lie inside the array. Later elements move down by nCount.
    void RemoveAt(int i, int nCount = 1) { m_data.erase(m_data.begin() + i, m_data.begin() + i + nCount); }
    int Append(const CArray& src)
    {
        // The old size is the index of the first appended element.
        int n = GetSize();
        m_data.insert(m_data.end(), src.m_data.begin(), src.m_data.end());
        return n;
    }
    void Copy(const CArray& src) { m_data = src.m_data; }

private:
    std::vector<TYPE> m_data;
};

// Holds bare pointers: removing an element does not free what it points to.
class CPtrArray : public CArray<void*, void*> {};
class CUIntArray : public CArray<UINT, UINT> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CStringArray : public CArray<CString, const CString&> {};
