#pragma once

namespace KX {
namespace Utility {

// A process-wide instance created on first use (thread-safe static initialisation) and destroyed
// at process exit. T declares this template a friend when its constructor is not public.
template <typename T>
class Singleton
{
public:
    static T *getInstance()
    {
        static T instance;
        return &instance;
    }

protected:
    Singleton() = default;
    ~Singleton() = default;
    Singleton(const Singleton &) = delete;
    Singleton &operator=(const Singleton &) = delete;
};

} // namespace Utility
} // namespace KX
