#pragma once
// The file service every front end drives: the transfer, the protocol
// handler that answers receivers and the TCP server that runs it, wired once
// and in the one order that makes destruction safe. The window, the serve
// program, the tests and the benchmarks all use it; nothing else puts the
// three together.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/display_state.h"
#include "core/protocol_handler.h"
#include "core/transfer.h"
#include "net/connection_observer.h"
#include "net/tcp_server.h"
#include "service/deadline_thread.h"

namespace filesend {

// What a front end learns of each receiver, on the receiver's own connection
// thread: when it connects, what each of its lines asked for once answered,
// and how it ended. None may throw or wait for long.
class ReceiverObserver : public ConnectionObserver {
public:
    virtual void answered(ConnectionId id, Request request) noexcept = 0;
    // After a run of chunks went out to the receiver: their bytes, and the
    // offset just past the last of them.
    virtual void chunks_sent(ConnectionId /*id*/, std::int64_t /*bytes*/,
                             std::int64_t /*reached*/) noexcept {}
};

// What a noticed change of the served file leads to: the window gives the old
// version up and leaves the next Send to its user; a server that keeps serving
// offers the new version once the file has settled.
enum class OnChange { give_up, offer_new_version };

// What became of the offer, for a front end to say.
enum class OfferEvent {
    ended,                // an END ended it, or the last receiver an END waited for left
    ended_on_silence,     // the receivers an END waited for fell silent
    file_changed,         // a change of the file was noticed and the old version given up
    new_version_offered,  // the changed file settled and is offered again
};

class FileService : private ConnectionObserver {
public:
    explicit FileService(OnEnd on_end = OnEnd::release_file,
                         OnChange on_change = OnChange::give_up);
    // Stops the server and joins every connection thread before the
    // transfer and the handler they use go away.
    ~FileService() override = default;
    FileService(const FileService&) = delete;
    FileService& operator=(const FileService&) = delete;

    // Set before the first start; see Transfer::ChangeListener.
    void set_change_listener(Transfer::ChangeListener listener);
    // Set before the first start; null: none. Not owned: it must outlive
    // the service.
    void set_receiver_observer(ReceiverObserver* observer);
    // Before a start: who may fetch (see TcpServer::set_allow_list).
    void set_allow_list(AllowList allowed) { server_.set_allow_list(std::move(allowed)); }

    // Set before the first start: called with what became of the offer, on a
    // connection thread or the service's own; it must be quick and must not
    // call back into the service.
    void set_offer_listener(std::function<void(OfferEvent)> listener);
    // Set before the first start. silence: how long a receiver that holds the
    // offer may be silent and still count as receiving; settle: how long a
    // changed file must stay as it is before its new version is offered.
    void set_timings(OfferClock::duration silence, OfferClock::duration settle);

    // See Transfer::arm: false when the path names no file. The header line
    // names the file after the path (or name_path) given here.
    bool arm(const std::string& path);
    bool arm(const std::string& path, std::string name_path);
    // The window's Cancel; a receiver's END makes the same call.
    void cancel();

    // Starts listening unless already listening: a running service keeps
    // its address and port and ignores these. address: one IPv4 address in
    // dotted form, or empty for every interface. PortOutOfRange for a port
    // outside 1 to 65535, NotAnAddress for an address no receiver could
    // connect to (see net/ipv4_address.h); these and BindFailed and the
    // socket errors leave the service stopped.
    void start(std::int32_t port, const std::string& address = {});
    // Listens on a port the system picks: for tests and benchmarks.
    void start_on_any_port(const std::string& address = {});
    // Ends every connection and stops listening; StopTimeout when a
    // connection outlives the stop wait (the service then still runs, and a
    // later stop may succeed). Stopped already: nothing.
    void stop();

    bool listening() const { return server_.active(); }
    // The port listened on; 0 while stopped.
    std::uint16_t port() const { return server_.bound_port(); }
    // Where receivers can connect while listening, in dotted form: the one
    // address listened on, or on every interface the addresses of the
    // machine's interfaces that are up (127.0.0.1 only when there is no
    // other). Empty while stopped.
    std::vector<std::string> connect_addresses() const;
    // Receivers connected now: counted before the observer hears of a
    // connection and after it hears of its end.
    std::size_t receiver_count() const { return receivers_.load(); }
    // Receivers closed at accept, not being on the allow list.
    std::uint64_t refused_count() const { return server_.refused_count(); }
    DisplayState display_state() const { return transfer_.display_state(); }
    // True once the offer of the armed (or last armed) file ended.
    bool offer_ended() const { return transfer_.offer_ended(); }
    const Transfer& transfer() const { return transfer_; }

private:
    void start_on(const std::string& address, std::uint16_t port);
    void serve_requests(ConnectionId id, Connection& connection);
    ProtocolHandler::Answered answer(Connection& connection);
    void tell(OfferEvent event) const;
    // The deadline thread's side.
    OfferClock::time_point next_look() const;
    void look_after_offer();
    void offer_new_version(OfferClock::time_point now);
    void connected(ConnectionId id, const std::string& peer_address) noexcept override;
    void ended(ConnectionId id, std::uint64_t bytes_sent,
               const std::string& reason) noexcept override;
    void refused(std::uint64_t refused) noexcept override;

    // A changed file waiting to settle: opened, and looked at again when due.
    struct Settling {
        Transfer::Arming arming;  // the one the change ended
        std::unique_ptr<ServedFile> candidate;
        OfferClock::time_point due;
    };

    const OnEnd on_end_;
    const OnChange on_change_;
    OfferClock::duration settle_time_ = std::chrono::seconds(1);
    Transfer transfer_;
    ProtocolHandler handler_;
    std::atomic<std::size_t> receivers_{0};
    ReceiverObserver* observer_ = nullptr;
    std::function<void(OfferEvent)> offer_listener_;
    std::optional<Settling> settling_;  // the deadline thread's alone
    // Before the server: it takes the wakes of connection threads until they are joined.
    DeadlineThread offer_watch_;
    TcpServer server_;  // last: stopped and joined before what it calls goes away
};

// Nothing when the text is a dotted IPv4 address FileService::start could
// listen on; NotAnAddress, as start would throw, for any other text (an empty
// one too: every interface is asked for by giving no address). For a front
// end that reads its options before it starts the service.
void check_listen_address(const std::string& address);

}  // namespace filesend
