#pragma once

// Broadcast streams: how services publish state changes beside their snapshot getters.
//
//   StreamController<ProjectChange> m_changes;              // in the service
//   Stream<ProjectChange> changes() const { return m_changes.stream(); }
//   Subscription sub = service.changes().listen([](const ProjectChange& c) { ... });
//
// Any number of listeners; a listener hears the events added after it subscribed. Delivery is
// asynchronous by default: add() queues the event as a microtask of the current engine, so a
// listener never runs inside the code that added the event, and events arrive in the order they
// were added. A listener cancelled before an event reaches it does not get it. Sync delivery
// calls the listeners inside add(), for the few places that need it.
//
// A controller and its streams belong to one engine and are used on its thread only. A Stream is
// a cheap handle and may outlive its controller; it then hears nothing more.

#include "async/subscription.h"
#include "base/error.h"
#include "engine/microtask_queue.h"

#include <functional>
#include <memory>
#include <vector>

namespace quorl {

enum class Delivery { Async, Sync };

namespace stream_detail {

template <class T> struct Listener {
    std::function<void(const T&)> onData;
    std::function<void(const Error&)> onError;
    std::function<void()> onDone;
    bool active = true;
};

template <class T> struct State {
    Delivery delivery = Delivery::Async;
    bool closed = false;
    std::vector<std::shared_ptr<Listener<T>>> listeners;
    std::function<void()> onFirstListener;
    std::function<void()> onLastListenerGone;

    void remove(const std::shared_ptr<Listener<T>>& listener)
    {
        listener->active = false;
        for (auto it = listeners.begin(); it != listeners.end(); ++it) {
            if (*it == listener) {
                listeners.erase(it);
                if (listeners.empty() && onLastListenerGone)
                    onLastListenerGone();
                return;
            }
        }
    }

    // Calls `deliver` on each listener subscribed now, skipping those cancelled by the time
    // their turn comes.
    template <class Fn> void dispatch(Fn deliver)
    {
        auto targets = listeners;
        auto run = [targets = std::move(targets), deliver = std::move(deliver)]() {
            for (const auto& listener : targets) {
                if (listener->active)
                    deliver(*listener);
            }
        };
        if (delivery == Delivery::Sync)
            run();
        else
            scheduleMicrotask(std::move(run));
    }
};

} // namespace stream_detail

template <class T> class Stream {
public:
    Stream() = default;

    // Subscribes. onError and onDone are optional. Keep the Subscription: dropping it cancels.
    [[nodiscard]] Subscription listen(std::function<void(const T&)> onData,
                                      std::function<void(const Error&)> onError = {},
                                      std::function<void()> onDone = {}) const
    {
        auto listener = std::make_shared<stream_detail::Listener<T>>();
        listener->onData = std::move(onData);
        listener->onError = std::move(onError);
        listener->onDone = std::move(onDone);
        auto state = m_state.lock();
        if (!state || state->closed) {
            // A stream that has ended answers a new listener with "done" only.
            if (listener->onDone)
                scheduleMicrotask([listener] {
                    if (listener->active)
                        listener->onDone();
                });
            return Subscription([listener] { listener->active = false; });
        }
        state->listeners.push_back(listener);
        if (state->listeners.size() == 1 && state->onFirstListener)
            state->onFirstListener();
        std::weak_ptr<stream_detail::State<T>> weak = state;
        return Subscription([weak, listener] {
            if (auto s = weak.lock())
                s->remove(listener);
            else
                listener->active = false;
        });
    }

private:
    template <class> friend class StreamController;
    explicit Stream(std::weak_ptr<stream_detail::State<T>> state)
        : m_state(std::move(state))
    {}

    std::weak_ptr<stream_detail::State<T>> m_state;
};

template <class T> class StreamController {
public:
    explicit StreamController(Delivery delivery = Delivery::Async)
        : m_state(std::make_shared<stream_detail::State<T>>())
    {
        m_state->delivery = delivery;
    }
    ~StreamController()
    {
        for (auto& listener : m_state->listeners)
            listener->active = false;
    }
    StreamController(const StreamController&) = delete;
    StreamController& operator=(const StreamController&) = delete;

    Stream<T> stream() const { return Stream<T>(m_state); }

    void add(T value)
    {
        if (m_state->closed || m_state->listeners.empty())
            return;
        auto shared = std::make_shared<const T>(std::move(value));
        m_state->dispatch([shared](stream_detail::Listener<T>& l) {
            if (l.onData)
                l.onData(*shared);
        });
    }

    void addError(Error error)
    {
        if (m_state->closed || m_state->listeners.empty())
            return;
        auto shared = std::make_shared<const Error>(std::move(error));
        m_state->dispatch([shared](stream_detail::Listener<T>& l) {
            if (l.onError)
                l.onError(*shared);
        });
    }

    // Ends the stream: listeners hear "done" after the events already added, then nothing more.
    void close()
    {
        if (m_state->closed)
            return;
        m_state->closed = true;
        auto listeners = std::move(m_state->listeners);
        m_state->listeners.clear();
        m_state->delivery == Delivery::Sync
            ? deliverDone(listeners)
            : scheduleMicrotask([listeners] { deliverDone(listeners); });
    }

    bool isClosed() const { return m_state->closed; }
    bool hasListener() const { return !m_state->listeners.empty(); }

    // Called when the first listener subscribes and when the last one cancels, for services
    // that start work only while someone listens.
    void setOnFirstListener(std::function<void()> fn) { m_state->onFirstListener = std::move(fn); }
    void setOnLastListenerGone(std::function<void()> fn)
    {
        m_state->onLastListenerGone = std::move(fn);
    }

private:
    static void
    deliverDone(const std::vector<std::shared_ptr<stream_detail::Listener<T>>>& listeners)
    {
        for (const auto& listener : listeners) {
            if (!listener->active)
                continue;
            listener->active = false;
            if (listener->onDone)
                listener->onDone();
        }
    }

    std::shared_ptr<stream_detail::State<T>> m_state;
};

} // namespace quorl
