#pragma once
// Holder of one process-wide instance of T, made with T's default constructor on
// first use and never replaced. Derive T from Singleton<T> to give it Instance().

template <class T>
class Singleton {
public:
    // The one instance; created on the first call (thread-safe static).
    static T& Instance() {
        static T instance;
        return instance;
    }

protected:
    Singleton() = default;
    ~Singleton() = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;
};
