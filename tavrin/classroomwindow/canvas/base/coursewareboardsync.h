#pragma once

#include "boardview.h"
#include "synctypeconvert.h"

#include <memory>
#include <type_traits>
#include <utility>

// The board view's sync handler comes with the board's event handler. Until the view declares
// it, a command handed to it is not taken, and the caller logs so.
namespace KX {
namespace BoardSync {

namespace detail {
template <typename, typename = void> struct HasHandleSyncEvent : std::false_type {};
template <typename T>
struct HasHandleSyncEvent<T, std::void_t<decltype(std::declval<T &>().handleSyncEvent(0, 0, std::shared_ptr<BaseCmd>()))>>
    : std::true_type {};
} // namespace detail

// Operation 1 drops every object of the board, 2 the object of the argument, 3 applies the
// command. False when the board cannot take it yet.
template <typename V = BoardView>
bool handleSyncEvent(V *view, int operation, int argument, const std::shared_ptr<BaseCmd> &cmd)
{
    if constexpr (detail::HasHandleSyncEvent<V>::value) {
        view->handleSyncEvent(operation, argument, cmd);
        return true;
    } else {
        (void)view, (void)operation, (void)argument, (void)cmd;
        return false;
    }
}

} // namespace BoardSync
} // namespace KX
