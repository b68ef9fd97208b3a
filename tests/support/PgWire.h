// Small servers speaking just enough of the PostgreSQL protocol for the tests of how the program
// reaches a server: a fake server that asks for the password in clear and keeps what comes back,
// one that closes every connection during its start, and a relay to the test cluster that can lose
// the reply to a commit. Each listens on a free port of 127.0.0.1 and serves in a thread of its own
// until it is destroyed.
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace velmora::test
{

// Reads the startup message and asks for the password in clear (AuthenticationCleartextPassword),
// or as another kind of request; keeps every byte the client sends after that (where a password
// would come) until the client closes. Without TLS it answers "no TLS" to a TLS request; over TLS
// (a certificate of its own, which proves nothing) it can hand the request on in pieces.
class FakeCleartextServer
{
public:
    enum class Request {
        Cleartext,   // the password in clear
        Md5,         // its MD5 hash with a salt
        SaslThenMd5, // SCRAM offered, and the MD5 hash asked for right behind, in one packet
    };
    enum class Delivery {
        Plain,            // without TLS, in one packet
        TlsRecordInParts, // over TLS in one record, whose bytes go in two parts 300 ms apart
        TlsAcrossRecords, // over TLS in two records 300 ms apart, the first ending three bytes
                          // before the end of the request's first message
        TlsRecordFinishedOnRead, // over TLS in one record, its first half at once and the rest
                                 // when finishRecord() is called, or 300 ms later
    };
    explicit FakeCleartextServer(Request request = Request::Cleartext,
                                 Delivery delivery = Delivery::Plain);
    ~FakeCleartextServer();
    FakeCleartextServer(const FakeCleartextServer &) = delete;
    FakeCleartextServer &operator=(const FakeCleartextServer &) = delete;

    int port() const { return port_; }
    int connections() const { return connections_; }
    int startups() const { return startups_; }
    // What clients sent after the request, all connections together.
    QByteArray afterRequest() const;
    // Over TLS, its certificate in PEM form: signed by itself, naming "localhost" alone.
    QByteArray certificate() const;
    // Sends the rest of a record on its way (TlsRecordFinishedOnRead) now; false when none is.
    // A client calls it right before it reads, so that the record comes whole between its look
    // at what arrived and its read.
    bool finishRecord();

private:
    void serve();
    Request request_;
    Delivery delivery_;
    void *tls_ = nullptr; // the TLS context, over TLS
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::atomic<int> startups_{0};
    mutable std::mutex mutex_;
    QByteArray after_;
    QByteArray rest_; // the rest of the record on its way, sent to restTo_
    int restTo_ = -1;
    std::condition_variable restSent_;
    std::thread thread_;
};

// Accepts every connection and closes it before the server's first word, as a server that is
// going down, or something else listening at its address, does: at once; once it has read the
// startup message (answering "no TLS" to a request for it); or in the middle of TLS's handshake
// (agreeing to TLS, then closing once the client's first handshake message came; a client that
// goes on without TLS has its startup message read, and is closed).
class ClosingServer
{
public:
    enum class When { AtOnce, AfterStartup, InTlsHandshake };
    explicit ClosingServer(When when);
    ~ClosingServer();
    ClosingServer(const ClosingServer &) = delete;
    ClosingServer &operator=(const ClosingServer &) = delete;

    int port() const { return port_; }
    int connections() const { return connections_; }

private:
    void serve();
    When when_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

// Relays connections to a server on 127.0.0.1:`targetPort`, reading the messages clients send.
// Told to, it loses the next commit's reply: the client's next "COMMIT" is withheld and the
// connection cut (the transaction aborts), or handed on, its whole reply awaited and thrown
// away, and the connection cut (the transaction is committed, the client never hears it).
// It can also drop the network under its connections: each client's end is closed while the
// server's stays open and silent, as a server meets a workstation whose network went away.
// A cut connection can be held instead, neither end read nor closed, until the test has done
// what it meets meanwhile (the client waits for the reply, the server's session stays as the
// commit left it).
class CommitRelay
{
public:
    enum class Cut { None, BeforeCommit, AfterCommit };
    explicit CommitRelay(int targetPort);
    ~CommitRelay();
    CommitRelay(const CommitRelay &) = delete;
    CommitRelay &operator=(const CommitRelay &) = delete;

    int port() const { return port_; }
    // With `hold`, the cut connection is held open until releaseHeld().
    void cutNextCommit(Cut cut, bool hold = false)
    {
        hold_ = hold;
        cut_ = cut;
    }
    // How many commits were cut.
    int cuts() const { return cuts_; }
    // True while a cut connection is held.
    bool holding() const { return held_ > 0; }
    // Closes the held connections (returns once done): the client meets its end.
    void releaseHeld();
    // Drops every connection now open as a network would (returns once done); the server's
    // ends stay open and unread until the relay ends.
    void dropConnections();
    // While on, a new connection is closed as soon as it comes.
    void refuseConnections(bool on) { refuse_ = on; }

private:
    struct Link;
    void serve();
    int listener_ = -1;
    int port_ = 0;
    int target_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<Cut> cut_{Cut::None};
    std::atomic<int> cuts_{0};
    std::atomic<int> dropsAsked_{0};
    std::atomic<int> dropsDone_{0};
    std::atomic<bool> refuse_{false};
    std::atomic<bool> hold_{false};
    std::atomic<int> held_{0};
    std::atomic<int> releasesAsked_{0};
    std::atomic<int> releasesDone_{0};
    std::thread thread_;
};

} // namespace velmora::test
