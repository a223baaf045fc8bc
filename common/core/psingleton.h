#pragma once

#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <type_traits>

// One process-wide instance per class, created on first use and never destroyed.
// Each class has its own lock, so a manager's constructor may create other managers.
template <typename T>
class PSingleton
{
public:
    static T *getInstance()
    {
        T *instance = s_instance.load(std::memory_order_acquire);
        if (instance)
            return instance;
        QMutexLocker locker(&s_mutex);
        instance = s_instance.load(std::memory_order_relaxed);
        if (!instance) {
            instance = create();
            s_instance.store(instance, std::memory_order_release);
        }
        return instance;
    }

    // Forget per-course or per-session state; the instance stays.
    virtual void uninitialize() {}

protected:
    PSingleton() = default;
    virtual ~PSingleton() = default;

private:
    static T *create()
    {
        if constexpr (std::is_constructible_v<T, std::nullptr_t>)
            return new T(nullptr);
        else
            return new T();
    }

    static std::atomic<T *> s_instance;
    static QMutex s_mutex;
};

template <typename T>
std::atomic<T *> PSingleton<T>::s_instance{nullptr};
template <typename T>
QMutex PSingleton<T>::s_mutex;
