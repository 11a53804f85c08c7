#pragma once
// The engine's single-instance rule: one instance per class for the whole process, created on
// the first request under one lock; later requests, from any thread, get the same object.
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

namespace source::task_manager {

class SingletonMeta {
public:
    template <class T>
    static T& instance() {
        std::lock_guard guard(_lock);
        auto& slot = _instances[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }
    // Drops every instance, so the next request creates a fresh one. Tests only: a reference
    // to a dropped instance dangles.
    static void forget_instances_for_tests() {
        std::lock_guard guard(_lock);
        _instances.clear();
    }

private:
    static inline std::mutex _lock;
    static inline std::map<std::type_index, std::shared_ptr<void>> _instances;
};

}  // namespace source::task_manager
