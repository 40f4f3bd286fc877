// Owners the tests need before foundation/unique_handle.h has them: memory the
// system hands out with LocalAlloc.
#pragma once
#include <windows.h>

#include "foundation/unique_handle.h"

// Memory the caller frees with LocalFree (SID and descriptor texts, access lists),
// kept in its own pointer type.
template <typename T>
void FreeLocalMemory(T memory) noexcept {
    ::LocalFree(memory);
}
template <typename T>
using UniqueLocalMemory = UniqueHandle<HandleTraits<T, nullptr, FreeLocalMemory<T>>>;
