#pragma once
// Errors of user actions shown where they happen. Qt does not support an exception passing back
// through its event delivery (the event being delivered leaks and Qt's own state may be left half
// changed), so every handler of a button, menu action, dialog, timer or drop that can fail runs
// its work through ReportErrors, or is connected through Guarded: the error is shown as a message
// through the UI services and the window stays usable. Main thread only.
#include <functional>
#include <type_traits>
#include <utility>

namespace lumora::common {

// Shows the message of the exception being handled as an error: what() of a std::exception,
// "Unknown error" for anything else. Call only from a catch block.
void ShowCurrentException();

// Runs work; an exception it throws is shown (ShowCurrentException) and goes no further. True
// when work ran to its end.
template <typename F> bool ReportErrors(F&& work) {
    try {
        work();
        return true;
    } catch (...) {
        ShowCurrentException();
        return false;
    }
}

// A handler for QObject::connect that runs handler through ReportErrors. It takes the signal's
// arguments the handler takes, so Qt passes it as many as the handler wants.
template <typename F> auto Guarded(F handler) {
    // Qt tries the signal's arguments, then fewer: the return type rules out what handler does
    // not take.
    return [handler = std::move(handler)](auto&&... args) mutable
           -> std::enable_if_t<std::is_invocable_v<F&, decltype(args)...>> {
        ReportErrors([&] { handler(std::forward<decltype(args)>(args)...); });
    };
}

// The same for a member function of receiver: connect(box, &QComboBox::currentIndexChanged, this,
// Guarded(this, &Form::BoxChange)).
template <typename T, typename M> auto Guarded(T* receiver, M member) {
    return Guarded([receiver, member](auto&&... args)
                       -> std::enable_if_t<std::is_invocable_v<M, T*, decltype(args)...>> {
        std::invoke(member, receiver, std::forward<decltype(args)>(args)...);
    });
}

} // namespace lumora::common
