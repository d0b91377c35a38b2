/*
 * Keeps a connection to an MQTT broker on a thread of its own and reconnects after growing pauses.
 * Subscribe and Publish only queue a request and wake that thread, which sends it through
 * libmosquitto; the library's callbacks then match each acknowledgement to its request id and
 * report it as an event. The link and the thread share one State, so a thread that is slow to stop
 * can outlive the link. Events run on the network thread, except that Publish reports a request
 * pushed out of a full queue on the caller's thread.
 */
#include "engine/push/MqttLink.h"

#include <mosquitto.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace th {

namespace {

using Clock = std::chrono::steady_clock;

// How long the destructor waits for the network thread before leaving it to finish on its own.
constexpr auto kStopLimit = std::chrono::milliseconds(900);

// The library's global set-up must come before the first mosquitto_new; call_once covers links
// made on several threads at once.
void InitLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// For MOSQ_ERR_ERRNO the real cause is in errno, which callers save early because later calls may
// change it.
std::string Describe(int rc, int savedErrno) {
    if (rc == MOSQ_ERR_ERRNO) return std::strerror(savedErrno);
    return mosquitto_strerror(rc);
}

}  // namespace

// Everything the network thread and the link's owner share. The owner touches the queues and
// `stopping` under `mutex`, and reads the atomics freely. The libmosquitto handle is the network
// thread's alone once that thread has started.
struct MqttLink::State {
    struct Subscription {
        uint64_t id;
        std::string topic;
        int qos;
    };
    struct Publication {
        uint64_t id;
        std::string topic;
        std::string payload;
        int qos;
    };

    Options options;
    Events events;
    mosquitto* mosq = nullptr;
    // An eventfd that interrupts poll() in Serve when a request is queued or the link stops.
    int wakeFd = -1;
    std::atomic<uint64_t> nextId{1};
    std::atomic<bool> isConnected{false};
    std::atomic<bool> isConnecting{false};
    std::atomic<size_t> unacknowledged{0};  // waitingAcks.size(), for other threads
    // Requests taken off the queues below and not yet waiting for their acknowledgement: without it busy()
    // would read false while a subscription is on its way from the queue to the broker.
    std::atomic<size_t> handingOver{0};

    // Shared with the threads that ask for requests.
    std::mutex mutex;
    // Ends the pause between connection attempts. The network thread sleeps either here or in
    // poll(), so stopping has to signal both this and wakeFd.
    std::condition_variable wake;
    bool stopping = false;
    std::vector<Subscription> subscriptions;  // every one asked for, sent again after each connect
    std::vector<Subscription> newSubscriptions;
    std::deque<Publication> publications;

    // Events run under this lock; the destructor turns them off under it, so none runs after.
    std::mutex eventsMutex;
    bool eventsOn = true;

    // The network thread's own.
    bool sessionUp = false;
    bool lost = false;
    std::string refusal;
    std::map<int, uint64_t> waitingAcks;  // libmosquitto message id -> request id

    // Runs when the last holder lets go, the link or the network thread, so neither can still be
    // using the handle or the descriptor.
    ~State() {
        if (mosq) mosquitto_destroy(mosq);
        if (wakeFd >= 0) close(wakeFd);
    }

    template <class F, class... Args>
    void Emit(const F& event, Args&&... args) {
        // Held while the handler runs, so the destructor waits for a handler in progress, and a
        // slow handler delays it.
        std::lock_guard lock(eventsMutex);
        if (eventsOn && event) event(std::forward<Args>(args)...);
    }

    bool Stopping() {
        std::lock_guard lock(mutex);
        return stopping;
    }

    void Wake() {
        uint64_t one = 1;
        // Wakes add up in the counter, and one read clears them all. A wake sent before poll()
        // starts is not lost, as the descriptor stays readable. A write fails for a full counter,
        // but then it is readable already.
        [[maybe_unused]] ssize_t n = write(wakeFd, &one, sizeof one);
    }

    void SendSubscription(const Subscription& s) {
        int mid = 0;
        int rc = mosquitto_subscribe(mosq, &mid, s.topic.c_str(), s.qos);
        if (rc == MOSQ_ERR_SUCCESS) {
            waitingAcks[mid] = s.id;
            unacknowledged = waitingAcks.size();
        } else if (rc != MOSQ_ERR_NO_CONN)
            Emit(events.dropped, s.id, "subscription to \"" + s.topic + "\" refused: " + Describe(rc, errno));
    }

    // Sends what waits; called on the network thread while the session is up.
    void SendQueued(bool everySubscription) {
        std::vector<Subscription> subs;
        std::deque<Publication> pubs;
        {
            std::lock_guard lock(mutex);
            // Merged before the choice below, so a full resend includes the new ones once. With
            // two old and one new subscription, true sends three and false sends one.
            subscriptions.insert(subscriptions.end(), newSubscriptions.begin(), newSubscriptions.end());
            subs = everySubscription ? subscriptions : newSubscriptions;
            newSubscriptions.clear();
            pubs.swap(publications);
            // Set before the mutex is released, so busy() sees these requests either in the queues
            // or in this count.
            handingOver = subs.size() + pubs.size();
        }
        for (const auto& s : subs) SendSubscription(s);
        while (!pubs.empty()) {
            Publication& p = pubs.front();
            int mid = 0;
            int rc = mosquitto_publish(mosq, &mid, p.topic.c_str(), static_cast<int>(p.payload.size()),
                                       p.payload.data(), p.qos, false);
            if (rc == MOSQ_ERR_NO_CONN) break;  // the rest waits for the next connection
            if (rc == MOSQ_ERR_SUCCESS) {
                waitingAcks[mid] = p.id;
                unacknowledged = waitingAcks.size();
            } else {
                Emit(events.dropped, p.id,
                     "publication to \"" + p.topic + "\" refused: " + Describe(rc, errno));
            }
            pubs.pop_front();
        }
        // Unsent publications go back in front of those queued meanwhile, which keeps their order:
        // 5 and 6 left over and 7 new become 5, 6, 7.
        if (!pubs.empty()) {
            std::lock_guard lock(mutex);
            publications.insert(publications.begin(), pubs.begin(), pubs.end());
        }
        handingOver = 0;  // each is now waiting for its acknowledgement, back in the queue, or dropped
    }

    // Runs inside mosquitto_loop_read on the network thread. A refusal is only noted here; Serve
    // picks it up after the read and ends the connection with it.
    static void OnConnect(mosquitto*, void* obj, int rc) {
        auto* s = static_cast<State*>(obj);
        if (rc != 0) {
            s->refusal = std::string("the broker refused the connection: ") + mosquitto_connack_string(rc);
            return;
        }
        s->sessionUp = true;
        // Requests go out before the owner hears of the connection, and the attempt counts as under way
        // until they have: an owner that waits for the link to settle never sees a gap.
        s->SendQueued(true);
        // Set before the event, so that a handler asking connected() gets true.
        s->isConnected = true;
        s->Emit(s->events.connected);
        s->isConnecting = false;
    }

    // Only sets a flag, because the library is still in the middle of its own call; Serve acts on
    // it afterwards.
    static void OnDisconnect(mosquitto*, void* obj, int) { static_cast<State*>(obj)->lost = true; }

    static void OnSubscribe(mosquitto*, void* obj, int mid, int count, const int* granted) {
        auto* s = static_cast<State*>(obj);
        auto it = s->waitingAcks.find(mid);
        // Run empties the map before each connect, so an id without an entry belongs to no current
        // request.
        if (it == s->waitingAcks.end()) return;
        uint64_t id = it->second;
        s->waitingAcks.erase(it);
        // In MQTT 3.1.1 a return code of 0x80 means failure, and lower ones give the granted QoS.
        // Each request holds one topic, so the first code is the whole answer.
        if (count >= 1 && granted[0] >= 0x80)
            s->Emit(s->events.dropped, id, std::string("the broker refused a subscription"));
        else
            s->Emit(s->events.subscribed, id);
        // Only after the owner has the event, so that busy() never reads false in between.
        s->unacknowledged = s->waitingAcks.size();
    }

    // For QoS 0 the library calls this once the message is sent, for QoS 1 and 2 once the exchange
    // with the broker is complete.
    static void OnPublish(mosquitto*, void* obj, int mid) {
        auto* s = static_cast<State*>(obj);
        auto it = s->waitingAcks.find(mid);
        if (it == s->waitingAcks.end()) return;
        uint64_t id = it->second;
        s->waitingAcks.erase(it);
        s->Emit(s->events.published, id);
        s->unacknowledged = s->waitingAcks.size();
    }

    static void OnMessage(mosquitto*, void* obj, const mosquitto_message* m) {
        auto* s = static_cast<State*>(obj);
        // Copied by length, since a payload may hold zero bytes and the library frees the message
        // after the callback.
        std::string payload(static_cast<const char*>(m->payload),
                            static_cast<size_t>(std::max(0, m->payloadlen)));
        s->Emit(s->events.message, std::string(m->topic ? m->topic : ""), std::move(payload));
    }

    // Serves one open connection until it ends or the link stops; the reason it ended.
    std::string Serve() {
        auto started = Clock::now();
        while (true) {
            if (Stopping()) {
                // Tells the broker that the session ends on purpose, and pushes the packet out
                // before the loop is left.
                if (sessionUp) {
                    mosquitto_disconnect(mosq);
                    mosquitto_loop_write(mosq, 1);
                }
                return "stopped";
            }
            // Until the session is up requests stay queued; OnConnect sends them.
            if (sessionUp) SendQueued(false);
            // POLLOUT is asked for only while output waits; a socket is nearly always writable,
            // and poll() would return at once each time.
            pollfd fds[2] = {{mosquitto_socket(mosq),
                              static_cast<short>(POLLIN | (mosquitto_want_write(mosq) ? POLLOUT : 0)), 0},
                             {wakeFd, POLLIN, 0}};
            // The one-second limit keeps the steps below running on a silent connection:
            // mosquitto_loop_misc sends the keep-alive pings, and the handshake limit gets
            // checked.
            poll(fds, 2, 1000);
            if (fds[1].revents & POLLIN) {
                // Reading resets the counter; otherwise the descriptor would stay readable and the
                // loop would spin.
                uint64_t count;
                [[maybe_unused]] ssize_t n = read(wakeFd, &count, sizeof count);
            }
            int rc = MOSQ_ERR_SUCCESS;
            // Hang-ups and errors go to the read as well, so that the library notices them and
            // returns the cause.
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) rc = mosquitto_loop_read(mosq, 1);
            if (rc == MOSQ_ERR_SUCCESS && mosquitto_want_write(mosq)) rc = mosquitto_loop_write(mosq, 1);
            if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_loop_misc(mosq);
            int savedErrno = errno;
            // Tested before `rc`, because a refused connection may also end in an error that says
            // less than the broker's answer.
            if (!refusal.empty()) return refusal;
            if (rc != MOSQ_ERR_SUCCESS || lost)
                return rc == MOSQ_ERR_SUCCESS ? "the connection closed" : Describe(rc, savedErrno);
            // Covers a peer that accepts the TCP connection but does not complete the MQTT
            // handshake.
            if (!sessionUp && Clock::now() - started > options.handshakeLimit)
                return "no answer from the broker";
        }
    }

    void WaitBeforeRetry(std::chrono::milliseconds delay) {
        std::unique_lock lock(mutex);
        // The predicate covers a stop requested before the wait began, as well as spurious
        // wake-ups.
        wake.wait_for(lock, delay, [this] { return stopping; });
    }

    void Run() {
        auto delay = options.firstRetry;
        while (!Stopping()) {
            isConnecting = true;
            sessionUp = false;
            lost = false;
            refusal.clear();
            // Message ids count within one connection, so old entries must not match
            // acknowledgements of the next.
            waitingAcks.clear();
            unacknowledged = 0;
            // Success means only that the TCP connection is open and the request is on its way;
            // the broker's answer reaches OnConnect from within Serve.
            int rc = mosquitto_connect(mosq, options.broker.host.c_str(), options.broker.port,
                                       options.keepAliveSeconds);
            int savedErrno = errno;
            std::string reason;
            if (rc == MOSQ_ERR_SUCCESS) {
                reason = Serve();
                // Only a session the broker accepted resets the pause. A broker that keeps
                // refusing is asked less and less often.
                if (sessionUp) delay = options.firstRetry;
            } else {
                reason = Describe(rc, savedErrno);
            }
            // The flags are cleared before the down event, so its handler already sees the link as
            // disconnected.
            isConnected = false;
            unacknowledged = 0;
            isConnecting = false;
            // A requested stop is not reported as a lost connection.
            if (Stopping()) break;
            Emit(events.down, reason);
            WaitBeforeRetry(delay);
            // With a first pause of 1 s and a longest of 30 s the pauses are 1, 2, 4, 8, 16, 30,
            // 30 s.
            delay = std::min(delay * 2, options.longestRetry);
        }
    }
};

// Sets up the State completely before the thread starts, since options and events are read there
// without a lock.
MqttLink::MqttLink(Options options, Events events) : state_(std::make_shared<State>()) {
    InitLibraryOnce();
    state_->options = std::move(options);
    state_->events = std::move(events);
    state_->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    state_->mosq =
        mosquitto_new(state_->options.clientId.empty() ? nullptr : state_->options.clientId.c_str(),
                      !state_->options.persistentSession, state_.get());
    if (state_->mosq) {
        // Small packets go out at once instead of being held back to be merged.
        mosquitto_int_option(state_->mosq, MOSQ_OPT_TCP_NODELAY, 1);
        mosquitto_connect_callback_set(state_->mosq, &State::OnConnect);
        mosquitto_disconnect_callback_set(state_->mosq, &State::OnDisconnect);
        mosquitto_subscribe_callback_set(state_->mosq, &State::OnSubscribe);
        mosquitto_publish_callback_set(state_->mosq, &State::OnPublish);
        mosquitto_message_callback_set(state_->mosq, &State::OnMessage);
    }
    std::shared_ptr<State> state = state_;
    // std::thread has no join with a time limit, so the promise tells the destructor when the
    // thread's work is done.
    auto finished = std::make_shared<std::promise<void>>();
    finished_ = finished->get_future();
    thread_ = std::thread([state, finished] {
        if (state->mosq)
            state->Run();
        else
            state->Emit(state->events.down, std::string("cannot make an MQTT client"));
        finished->set_value();
    });
}

// The order matters: ask for the stop, wake both kinds of sleep, wait up to kStopLimit, then
// switch events off. Once it returns no handler runs, even if the thread is still finishing.
MqttLink::~MqttLink() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    state_->Wake();
    bool ended = finished_.wait_for(kStopLimit) == std::future_status::ready;
    {
        std::lock_guard lock(state_->eventsMutex);
        state_->eventsOn = false;
    }
    // A thread stuck in the system's connect() keeps the shared state alive and ends on its own later.
    if (ended)
        thread_.join();
    else
        thread_.detach();
}

// The subscribed event may run on the network thread before the caller has stored the returned id.
uint64_t MqttLink::Subscribe(const std::string& topic, int qos) {
    uint64_t id = state_->nextId++;
    {
        std::lock_guard lock(state_->mutex);
        state_->newSubscriptions.push_back({id, topic, qos});
    }
    state_->Wake();
    return id;
}

uint64_t MqttLink::Publish(const std::string& topic, std::string payload, int qos) {
    uint64_t id = state_->nextId++;
    std::optional<State::Publication> dropped;
    {
        std::lock_guard lock(state_->mutex);
        state_->publications.push_back({id, topic, std::move(payload), qos});
        // The oldest waiting publication makes room: with a limit of 2 and 1 and 2 waiting, adding
        // 3 drops 1.
        if (state_->publications.size() > state_->options.maxQueued) {
            dropped = std::move(state_->publications.front());
            state_->publications.pop_front();
        }
    }
    // Reported after the mutex is released, so that the handler can ask busy(), which takes it.
    if (dropped)
        state_->Emit(state_->events.dropped, dropped->id,
                     "publication to \"" + dropped->topic + "\" dropped: too many waiting for the broker");
    state_->Wake();
    return id;
}

bool MqttLink::connected() const {
    return state_->isConnected;
}

bool MqttLink::connecting() const {
    return state_->isConnecting;
}

bool MqttLink::busy() const {
    if (state_->isConnecting) return true;
    {
        // The queues before the acknowledgements: a request leaves the one only once it counts in the other.
        std::lock_guard lock(state_->mutex);
        if (state_->handingOver > 0) return true;
        // During the pause before a retry queued requests do not count, as nothing moves until the
        // next attempt.
        if (state_->isConnected && (!state_->newSubscriptions.empty() || !state_->publications.empty()))
            return true;
    }
    return state_->unacknowledged > 0;
}

}  // namespace th
