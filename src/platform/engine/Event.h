/*
 * Keeps handlers under integer tokens and calls them in the order they were added; the token
 * returned by Add is what Remove needs to take one out again. EventSubscription pairs the two,
 * adding on construction and removing on destruction. It holds a plain pointer to the event, so
 * the event must outlive it and stay at the same address.
 */
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace platform {

// A static multicast notice without results. Raising copies the handler list
// first, so a handler may add or remove handlers (its own included).
template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  int Add(Handler handler) {
    const int token = nextToken_++;
    handlers_.emplace_back(token, std::move(handler));
    return token;
  }

  void Remove(int token) {
    std::erase_if(handlers_, [token](const auto& h) { return h.first == token; });
  }

  // The loop walks the copy, so a handler removed during a raise is still called in that raise,
  // and one added waits for the next.
  void Raise(Args... args) const {
    const auto snapshot = handlers_;
    for (const auto& [token, handler] : snapshot) {
      if (handler) handler(args...);
    }
  }

  std::size_t size() const { return handlers_.size(); }
  bool empty() const { return handlers_.empty(); }
  void Clear() { handlers_.clear(); }

 private:
  std::vector<std::pair<int, Handler>> handlers_;
  int nextToken_ = 1;
};

// Keeps a subscription for as long as it lives.
template <class... Args>
class EventSubscription {
 public:
  EventSubscription() = default;
  EventSubscription(Event<Args...>& event, typename Event<Args...>::Handler handler)
      : event_(&event), token_(event.Add(std::move(handler))) {}
  EventSubscription(const EventSubscription&) = delete;
  EventSubscription& operator=(const EventSubscription&) = delete;
  // Taking the pointer out leaves the source inactive, so only the new holder removes the token.
  EventSubscription(EventSubscription&& o) noexcept : event_(std::exchange(o.event_, nullptr)), token_(o.token_) {}
  EventSubscription& operator=(EventSubscription&& o) noexcept {
    if (this != &o) {
      Reset();
      event_ = std::exchange(o.event_, nullptr);
      token_ = o.token_;
    }
    return *this;
  }
  ~EventSubscription() { Reset(); }

  void Reset() {
    if (event_) event_->Remove(token_);
    event_ = nullptr;
  }
  bool active() const { return event_ != nullptr; }

 private:
  Event<Args...>* event_ = nullptr;
  int token_ = 0;
};

}  // namespace platform
