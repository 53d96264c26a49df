#pragma once
// Move-only owners of Windows handles. Each owner closes what it holds when it goes out of
// scope, so no handle leaks on an early return; release() hands the value over without closing.
// reset() keeps the calling thread's last-error value, so a caller can close a handle and still
// report the error of the call that failed before.

#include <windows.h>

#include <utility>

// Traits: `Value` is the handle type, `Empty()` its empty value, `IsValid(v)` whether it must be
// closed, `Close(v)` closes it and answers whether the system did.
template <typename Traits>
class UniqueResource {
public:
    using Value = typename Traits::Value;

    UniqueResource() noexcept : value_(Traits::Empty()) {}
    explicit UniqueResource(Value value) noexcept : value_(value) {}
    ~UniqueResource() { reset(); }

    UniqueResource(UniqueResource&& other) noexcept : value_(other.release()) {}
    UniqueResource& operator=(UniqueResource&& other) noexcept
    {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueResource(const UniqueResource&) = delete;
    UniqueResource& operator=(const UniqueResource&) = delete;

    Value get() const noexcept { return value_; }
    bool valid() const noexcept { return Traits::IsValid(value_); }
    explicit operator bool() const noexcept { return valid(); }

    // Gives up ownership: the caller closes the answered value.
    Value release() noexcept
    {
        Value value = value_;
        value_ = Traits::Empty();
        return value;
    }

    // Closes the held value (if any) and takes `value`; the last-error value survives.
    void reset(Value value = Traits::Empty()) noexcept
    {
        if (Traits::IsValid(value_)) {
            DWORD lastError = GetLastError();
            Traits::Close(value_);
            SetLastError(lastError);
        }
        value_ = value;
    }

    // Closes the held value now and answers whether the system closed it cleanly (true when
    // nothing was held). A file's close can be the first report of a write that failed.
    bool close() noexcept
    {
        if (!Traits::IsValid(value_)) return true;
        const bool closed = Traits::Close(value_);
        value_ = Traits::Empty();
        return closed;
    }

    // For out-parameters (RegOpenKeyEx and the like): closes what is held and answers the
    // address of the empty slot.
    Value* put() noexcept
    {
        reset();
        return &value_;
    }

private:
    Value value_;
};

// Kernel handles. Some calls fail with NULL, others with INVALID_HANDLE_VALUE: both are empty.
struct HandleTraits {
    using Value = HANDLE;
    static Value Empty() noexcept { return nullptr; }
    static bool IsValid(Value v) noexcept { return v != nullptr && v != INVALID_HANDLE_VALUE; }
    static bool Close(Value v) noexcept { return CloseHandle(v) != FALSE; }
};
using UniqueHandle = UniqueResource<HandleTraits>;

// FindFirstFile handles, closed with FindClose.
struct FindHandleTraits {
    using Value = HANDLE;
    static Value Empty() noexcept { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Value v) noexcept { return v != nullptr && v != INVALID_HANDLE_VALUE; }
    static bool Close(Value v) noexcept { return FindClose(v) != FALSE; }
};
using UniqueFindHandle = UniqueResource<FindHandleTraits>;

// Registry keys. The predefined roots (HKEY_CLASSES_ROOT ...) are never held by an owner.
struct HKeyTraits {
    using Value = HKEY;
    static Value Empty() noexcept { return nullptr; }
    static bool IsValid(Value v) noexcept { return v != nullptr; }
    static bool Close(Value v) noexcept { return RegCloseKey(v) == ERROR_SUCCESS; }
};
using UniqueHKey = UniqueResource<HKeyTraits>;

// Memory the system allocated for the caller with LocalAlloc (FormatMessage's texts).
struct LocalMemoryTraits {
    using Value = HLOCAL;
    static Value Empty() noexcept { return nullptr; }
    static bool IsValid(Value v) noexcept { return v != nullptr; }
    static bool Close(Value v) noexcept { return LocalFree(v) == nullptr; }
};
using UniqueLocalMemory = UniqueResource<LocalMemoryTraits>;

// Libraries loaded with LoadLibrary, freed with FreeLibrary. GetModuleHandle's answers are not
// loaded by the caller and are never held by an owner.
struct ModuleTraits {
    using Value = HMODULE;
    static Value Empty() noexcept { return nullptr; }
    static bool IsValid(Value v) noexcept { return v != nullptr; }
    static bool Close(Value v) noexcept { return FreeLibrary(v) != FALSE; }
};
using UniqueModule = UniqueResource<ModuleTraits>;

// The two handles and the ids CreateProcess hands out together. Both handles are closed when the
// owner goes; the ids stay readable after the process has ended.
class UniqueProcessInformation {
public:
    UniqueProcessInformation() noexcept = default;
    explicit UniqueProcessInformation(const PROCESS_INFORMATION& started) noexcept
        : process_(started.hProcess), thread_(started.hThread), processId_(started.dwProcessId),
          threadId_(started.dwThreadId)
    {
    }

    HANDLE process() const noexcept { return process_.get(); }
    HANDLE thread() const noexcept { return thread_.get(); }
    DWORD processId() const noexcept { return processId_; }
    DWORD threadId() const noexcept { return threadId_; }
    bool valid() const noexcept { return process_.valid(); }
    explicit operator bool() const noexcept { return valid(); }

    // Closes both handles; the last-error value survives.
    void reset() noexcept
    {
        thread_.reset();
        process_.reset();
    }

private:
    UniqueHandle process_;
    UniqueHandle thread_;
    DWORD processId_ = 0;
    DWORD threadId_ = 0;
};
