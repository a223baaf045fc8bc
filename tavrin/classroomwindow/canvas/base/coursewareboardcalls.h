/*
 * Turns each board operation into a compile-time choice: a trait tests whether a call expression
 * compiles for the view's type, and the wrapper of the same purpose picks the real call or a
 * fallback with if constexpr. Nothing is decided at run time and no state is kept, so declaring a
 * matching public member on the view switches its wrapper over at the next build. Wrappers that
 * return a value have a fixed fallback answer: ready, not handled, or -1 for a picture. The taken
 * branch uses the pointer without a check, so callers pass a non-null view.
 */
#pragma once

#include "boardview.h"
#include "penevent.h"
#include "synctypeconvert.h"

#include <QSize>
#include <QString>

#include <memory>
#include <type_traits>
#include <utility>

// The board view operations a courseware view drives. The board grows them step by step; each
// call below reaches the board's own operation as soon as the board view declares it, and until
// then does nothing (the caller's log says what was asked). Keeping the detection in one place
// lets the views stay written against the operations themselves.
namespace KX {
namespace BoardCalls {

namespace detail {
// Each trait comes in a pair. The primary template answers false; the specialization answers true
// and is chosen only if the expression inside decltype is well formed, since void_t then yields
// the void that the default argument expects. An ill-formed call just removes the specialization
// instead of stopping the build. A private or protected member also counts as absent, and so does
// one whose name differs in case.
template <typename, typename = void> struct HasSetOperable : std::false_type {};
template <typename T> struct HasSetOperable<T, std::void_t<decltype(std::declval<T &>().setOperable(true))>> : std::true_type {};
template <typename, typename = void> struct HasSetPenOperable : std::false_type {};
template <typename T> struct HasSetPenOperable<T, std::void_t<decltype(std::declval<T &>().setPenOperable(true))>> : std::true_type {};
template <typename, typename = void> struct HasHideMouseIndicator : std::false_type {};
template <typename T> struct HasHideMouseIndicator<T, std::void_t<decltype(std::declval<T &>().hideMouseIndicator())>> : std::true_type {};
template <typename, typename = void> struct HasExtraScroll : std::false_type {};
template <typename T> struct HasExtraScroll<T, std::void_t<decltype(std::declval<T &>().setExtraScrollEnabled(true))>> : std::true_type {};
// The bool(...) conversion is part of the test: an isReady() returning void does not match, so the
// wrapper can return the result directly.
template <typename, typename = void> struct HasIsReady : std::false_type {};
template <typename T> struct HasIsReady<T, std::void_t<decltype(bool(std::declval<T &>().isReady()))>> : std::true_type {};
template <typename, typename = void> struct HasHandleSyncEvent : std::false_type {};
// The probe passes plain ints for operation and argument, as the wrapper does. A handler that took
// an enum there would not accept an int and would be treated as missing.
template <typename T>
struct HasHandleSyncEvent<T, std::void_t<decltype(std::declval<T &>().handleSyncEvent(0, 0, std::shared_ptr<BaseCmd>()))>>
    : std::true_type {};
template <typename, typename = void> struct HasSetSpeed : std::false_type {};
template <typename T> struct HasSetSpeed<T, std::void_t<decltype(std::declval<T &>().SetSpeed(1.0f))>> : std::true_type {};
template <typename, typename = void> struct HasReplayPause : std::false_type {};
template <typename T> struct HasReplayPause<T, std::void_t<decltype(std::declval<T &>().DoReplayPause(true))>> : std::true_type {};
template <typename, typename = void> struct HasForeground : std::false_type {};
template <typename T> struct HasForeground<T, std::void_t<decltype(std::declval<T &>().OnBringToForeground())>> : std::true_type {};
template <typename, typename = void> struct HasBackground : std::false_type {};
template <typename T> struct HasBackground<T, std::void_t<decltype(std::declval<T &>().OnBringToBackground())>> : std::true_type {};
// Probing with a QSize keeps a parameterless adjustSize(), such as the one in QWidget, from being
// mistaken for the board's own refit.
template <typename, typename = void> struct HasAdjustSize : std::false_type {};
template <typename T> struct HasAdjustSize<T, std::void_t<decltype(std::declval<T &>().adjustSize(QSize()))>> : std::true_type {};
// The result must convert to int; a void insertPicture does not match and the wrapper then answers
// -1.
template <typename, typename = void> struct HasInsertPicture : std::false_type {};
template <typename T> struct HasInsertPicture<T, std::void_t<decltype(int(std::declval<T &>().insertPicture(QString())))>> : std::true_type {};
template <typename, typename = void> struct HasInsertMedia : std::false_type {};
template <typename T> struct HasInsertMedia<T, std::void_t<decltype(std::declval<T &>().insertMedia(1, QString(), QString()))>> : std::true_type {};
template <typename, typename = void> struct HasUploadFinished : std::false_type {};
template <typename T> struct HasUploadFinished<T, std::void_t<decltype(std::declval<T &>().notifyUploadFinished(0, QString()))>> : std::true_type {};
// The event is probed as a const reference, just as the wrapper holds it, so a method that wants a
// non-const PenEvent reference is not detected.
template <typename, typename = void> struct HasDispatchPen : std::false_type {};
template <typename T>
struct HasDispatchPen<T, std::void_t<decltype(std::declval<T &>().dispatchPenEvent(std::declval<const PenEvent &>()))>>
    : std::true_type {};
} // namespace detail

// The wrappers have to be templates: if constexpr skips checking the untaken branch only when its
// condition depends on a template parameter, and a plain function would fail to compile on a
// missing member. V is deduced from the pointer, so a pointer to a subclass probes that subclass.
// The casts to void silence unused-parameter warnings in the empty branch.
template <typename V = BoardView> void setOperable(V *v, bool on) { if constexpr (detail::HasSetOperable<V>::value) v->setOperable(on); else (void)v, (void)on; }
template <typename V = BoardView> void setPenOperable(V *v, bool on) { if constexpr (detail::HasSetPenOperable<V>::value) v->setPenOperable(on); else (void)v, (void)on; }
template <typename V = BoardView> void hideMouseIndicator(V *v) { if constexpr (detail::HasHideMouseIndicator<V>::value) v->hideMouseIndicator(); else (void)v; }
template <typename V = BoardView> void setExtraScrollEnabled(V *v, bool on) { if constexpr (detail::HasExtraScroll<V>::value) v->setExtraScrollEnabled(on); else (void)v, (void)on; }
// The plain board is always ready; a board without the query is taken as plain.
template <typename V = BoardView> bool isReady(V *v) { if constexpr (detail::HasIsReady<V>::value) return v->isReady(); else return (void)v, true; }
// Operation 1 drops every object, 2 the object of the argument, 3 applies the command.
template <typename V = BoardView> bool handleSyncEvent(V *v, int op, int arg, const std::shared_ptr<BaseCmd> &cmd)
{
    // True means only that the command was handed to the board, not that the board applied it;
    // false means that no handler exists and the command went nowhere, so the caller still has to
    // deal with it.
    if constexpr (detail::HasHandleSyncEvent<V>::value) { v->handleSyncEvent(op, arg, cmd); return true; }
    else return (void)v, (void)op, (void)arg, (void)cmd, false;
}
template <typename V = BoardView> void setSpeed(V *v, float speed) { if constexpr (detail::HasSetSpeed<V>::value) v->SetSpeed(speed); else (void)v, (void)speed; }
template <typename V = BoardView> void doReplayPause(V *v, bool pause) { if constexpr (detail::HasReplayPause<V>::value) v->DoReplayPause(pause); else (void)v, (void)pause; }
template <typename V = BoardView> void bringToForeground(V *v) { if constexpr (detail::HasForeground<V>::value) v->OnBringToForeground(); else (void)v; }
template <typename V = BoardView> void bringToBackground(V *v) { if constexpr (detail::HasBackground<V>::value) v->OnBringToBackground(); else (void)v; }
// Without the board's own refit the view is laid out again by its new size.
template <typename V = BoardView> void adjustSize(V *v, const QSize &size)
{
    // The fallback places the view at 0,0 of its parent: a size of 800 x 600 gives the geometry
    // (0, 0, 800, 600), whatever position the view had before.
    if constexpr (detail::HasAdjustSize<V>::value) v->adjustSize(size);
    else { v->setGeometry(0, 0, size.width(), size.height()); }
}
template <typename V = BoardView> int insertPicture(V *v, const QString &path)
{
    // With no board operation the answer is -1 and the path is dropped, so a caller must check for
    // -1 before using the result as an id.
    if constexpr (detail::HasInsertPicture<V>::value) return v->insertPicture(path);
    else return (void)v, (void)path, -1;
}
template <typename V = BoardView> void insertMedia(V *v, int kind, const QString &url, const QString &name)
{
    if constexpr (detail::HasInsertMedia<V>::value) v->insertMedia(kind, url, name);
    else (void)v, (void)kind, (void)url, (void)name;
}
template <typename V = BoardView> void notifyUploadFinished(V *v, int id, const QString &url)
{
    if constexpr (detail::HasUploadFinished<V>::value) v->notifyUploadFinished(id, url);
    else (void)v, (void)id, (void)url;
}
template <typename V = BoardView> void dispatchPenEvent(V *v, const PenEvent &event)
{
    // When adding another operation, keep the probe's argument types equal to those passed here;
    // if they drift apart, the trait stays false and the call silently does nothing.
    if constexpr (detail::HasDispatchPen<V>::value) v->dispatchPenEvent(event);
    else (void)v, (void)event;
}

} // namespace BoardCalls
} // namespace KX
