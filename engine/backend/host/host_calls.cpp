// The registry behind the desktop host's native calls, and its local references: every handle it
// gives out is owned here until deleteLocalRef, so a missing release shows up in liveLocalRefs().
#include "engine/backend/host/host_calls.h"

#include "engine/base/log.h"

namespace vk {

HostCalls::~HostCalls() = default;

void HostCalls::registerVoid(const std::string& className, const std::string& name,
                             const std::string& signature, VoidHandler fn) {
    auto m = std::make_unique<Method>();
    m->onVoid = std::move(fn);
    // Registering the same class, name and signature again destroys the old Method, so an id found
    // before that matches nothing in methodOf and has to be looked up again.
    methods_[{className, name, signature}] = std::move(m);
}

void HostCalls::registerLong(const std::string& className, const std::string& name,
                             const std::string& signature, LongHandler fn) {
    auto m = std::make_unique<Method>();
    m->onLong = std::move(fn);
    methods_[{className, name, signature}] = std::move(m);
}

// The handle is the address of the heap-held Local. The unique_ptr keeps that address fixed while
// the map around it changes, so the handle stays good until deleteLocalRef erases the entry.
NativeObject HostCalls::addLocal(std::string text) {
    auto local = std::make_unique<Local>();
    local->text = std::move(text);
    // Read before the move below, which leaves local null.
    NativeObject handle = local.get();
    locals_.emplace(handle, std::move(local));
    return handle;
}

bool HostCalls::findStaticMethod(StaticMethod& out, const char* className, const char* name,
                                 const char* signature) {
    if (!className || !name || !signature) return false;
    auto it = methods_.find({className, name, signature});
    if (it == methods_.end()) return false;
    // The reference is made only after the look-up succeeded, so a failed find leaves out
    // untouched and nothing to release. A successful one owes one deleteLocalRef for classRef,
    // even when the same method is found twice.
    out.classRef = addLocal({});
    out.method = it->second.get();
    return true;
}

NativeObject HostCalls::newStringUTF(const char* utf8) {
    return utf8 ? addLocal(utf8) : nullptr;
}

// Keeps each argument's position: a known string, a null and another string give three entries
// with the middle one null. The pointers lead into locals_ and are not copies, so a handler must
// copy any text it needs after the reference is deleted. A class reference resolves to an empty
// string, not to null.
HostCalls::Args HostCalls::resolve(std::initializer_list<NativeObject> args) const {
    Args out;
    for (NativeObject a : args) {
        auto it = locals_.find(a);
        out.push_back(it == locals_.end() ? nullptr : &it->second->text);
    }
    return out;
}

// A method id is only trusted when it is one of ours and still registered.
const HostCalls::Method* HostCalls::methodOf(const StaticMethod& m) const {
    // Walks the whole registry and compares addresses only. The id is not dereferenced before it
    // matches, so one whose Method is gone can still be passed in.
    for (const auto& [key, method] : methods_)
        if (method.get() == m.method) return method.get();
    return nullptr;
}

void HostCalls::callStaticVoid(const StaticMethod& method, std::initializer_list<NativeObject> args) {
    const Method* m = methodOf(method);
    // A Method fills only one of its two handlers, so an id registered with registerLong ends here
    // as well; calling the empty std::function would throw.
    if (!m || !m->onVoid) {
        log("host call: no void method behind this id");
        return;
    }
    m->onVoid(resolve(args));
}

int64_t HostCalls::callStaticLong(const StaticMethod& method, std::initializer_list<NativeObject> args) {
    const Method* m = methodOf(method);
    if (!m || !m->onLong) {
        log("host call: no long method behind this id");
        // The caller cannot tell this 0 from a handler's own 0; only the log line differs.
        return 0;
    }
    return m->onLong(resolve(args));
}

void HostCalls::deleteLocalRef(NativeObject object) {
    if (!object) return;
    if (locals_.erase(object) == 0) log("host call: deleteLocalRef of a reference that is not live");
}

// Each service is moved into its own lambda and so lives as long as its registration. A service
// left unset still gets its method registered: the look-up succeeds, and the call does nothing or
// answers 0.
void installHostHandlers(HostCalls& calls, const std::string& utilClass, const std::string& activityClass,
                         HostServices services) {
    calls.registerVoid(utilClass, "openURL", "(Ljava/lang/String;)V",
                       [open = std::move(services.openUrl)](const HostCalls::Args& args) {
                           // The argument is null when the caller passed null or a handle that is
                           // no longer live.
                           if (open && !args.empty() && args[0]) open(*args[0]);
                       });
    calls.registerVoid(activityClass, "Vibration", "()V",
                       [vibrate = std::move(services.vibrate)](const HostCalls::Args&) {
                           if (vibrate) vibrate();
                       });
    calls.registerLong(utilClass, "getAvailableSpace", "()J",
                       [space = std::move(services.freeStorageBytes)](const HostCalls::Args&) {
                           return space ? space() : int64_t{0};
                       });
    calls.registerLong(kPlatformDebugClass, "getNativeHeapFreeSize", "()J",
                       [memory = std::move(services.freeMemoryBytes)](const HostCalls::Args&) {
                           return memory ? memory() : int64_t{0};
                       });
    // The desktop's memory is the process's own: there is no separate collector to ask.
    calls.registerVoid(kPlatformSystemClass, "gc", "()V", [](const HostCalls::Args&) {});
}

} // namespace vk
