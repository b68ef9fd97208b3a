#include "tests/support/PgWire.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace velmora::test
{

namespace
{

// Both codes stand where a startup message has its protocol version: 1234 in the high 16 bits,
// 5679 or 5680 in the low ones (1234 * 65536 + 5679 = 80877103).
constexpr quint32 kSslRequest = 80877103;
constexpr quint32 kGssRequest = 80877104;

// The bytes go through unsigned char because a plain char may be signed: 0x80 would then widen to
// a negative number and spoil the upper bits.
quint32 be32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

// Appends the high byte first, the order the protocol uses: 8 becomes 00 00 00 08.
void putBe32(QByteArray &out, quint32 v)
{
    out += char(v >> 24);
    out += char(v >> 16);
    out += char(v >> 8);
    out += char(v);
}

// A listening socket on a free port of 127.0.0.1.
int listenLocal(int *port)
{
    // Returns -1 on failure and leaves `port` unset; the serve() loops check for a negative
    // listener and end at once.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The port in `addr` is still 0, so the kernel picks a free one at bind; getsockname then
    // writes it back into `addr`.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    *port = ntohs(addr.sin_port);
    return fd;
}

// Waits for `fd` to be readable, checking `stop` every 50 ms; false when stopped.
bool readable(int fd, const std::atomic<bool> &stop, int timeoutMs = -1)
{
    // A negative timeout waits until `stop`. Otherwise the time is counted in slices of 50 ms:
    // 2000 gives 41 polls, a little over two seconds.
    for (int waited = 0; !stop; waited += 50) {
        pollfd p{fd, POLLIN, 0};
        // A closed or broken connection counts as readable too, so the caller's next recv reports
        // it instead of this loop waiting on.
        if (::poll(&p, 1, 50) > 0)
            return true;
        if (timeoutMs >= 0 && waited >= timeoutMs)
            return false;
    }
    return false;
}

// The 5 s limit applies to each wait for more bytes, not to the whole read. On false, part of
// `buf` may already be filled and those bytes are gone from the socket.
bool readExactly(int fd, char *buf, size_t n, const std::atomic<bool> &stop)
{
    size_t got = 0;
    while (got < n) {
        if (!readable(fd, stop, 5000))
            return false;
        const ssize_t r = ::recv(fd, buf + got, n - got, 0);
        if (r <= 0)
            return false;
        got += size_t(r);
    }
    return true;
}

// MSG_NOSIGNAL makes a send to a closed peer fail with an error; without it SIGPIPE would end the
// whole test program. The loop is needed because send may take fewer bytes than it was given.
bool sendAll(int fd, const char *data, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        data += w;
        n -= size_t(w);
    }
    return true;
}

// One untyped startup packet (length, then the rest), its bytes taken by `read`; empty on
// failure.
QByteArray readStartupPacket(const std::function<bool(char *, int)> &read)
{
    char head[4];
    if (!read(head, 4))
        return {};
    const quint32 len = be32(head);
    // The length counts its own four bytes, so 8 is the least that leaves room for the code after
    // it. The upper bound is checked before the buffer is allocated.
    if (len < 8 || len > 10000)
        return {};
    QByteArray packet(int(len), Qt::Uninitialized);
    std::memcpy(packet.data(), head, 4);
    if (!read(packet.data() + 4, int(len) - 4))
        return {};
    return packet;
}

// A TLS server's context with a key and a certificate of its own, signed by nothing anyone
// trusts; no session tickets.
SSL_CTX *selfSignedContext()
{
    EVP_PKEY *key = EVP_EC_gen("P-256");
    X509 *cert = X509_new();
    SSL_CTX *ctx = SSL_CTX_new(TLS_server_method());
    bool made = key && cert && ctx;
    if (made) {
        // X.509 numbers its versions from zero: 2 means version 3.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // The validity starts an hour in the past, so a small difference between clocks does not
        // make the certificate "not yet valid".
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME *name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char *>("localhost"), -1, -1, 0);
        // Issuer and subject are the same name, as in any self-signed certificate. Everything must
        // be set before X509_sign, since the signature covers these fields.
        X509_set_issuer_name(cert, name);
        made = X509_sign(cert, key, EVP_sha256()) > 0 && SSL_CTX_use_certificate(ctx, cert) == 1 &&
               SSL_CTX_use_PrivateKey(ctx, key) == 1;
        // Under TLS 1.3 tickets would follow the handshake as records of their own, ahead of the
        // authentication request whose delivery the tests control.
        SSL_CTX_set_num_tickets(ctx, 0);
    }
    // The context holds its own references to the certificate and the key, so these are released
    // on success as well as on failure.
    X509_free(cert);
    EVP_PKEY_free(key);
    if (!made) {
        SSL_CTX_free(ctx);
        return nullptr;
    }
    return ctx;
}

// Does not look at stop_: the receive timeout that serve() sets on the socket is what ends a read
// from a silent client.
bool readExactlyTls(SSL *ssl, char *buf, int n)
{
    int got = 0;
    while (got < n) {
        const int r = SSL_read(ssl, buf + got, n - got);
        if (r <= 0)
            return false;
        got += r;
    }
    return true;
}

// Sends what the session wrote into its memory BIO `out`: whole, or in two parts 300 ms apart.
bool flushTls(int fd, BIO *out, bool inParts)
{
    char *data = nullptr;
    // `data` points into the BIO's own buffer, not to a copy, so the BIO may be reset only after
    // the sends. Of 61 bytes the first part takes 30 and the second 31.
    const long n = BIO_get_mem_data(out, &data);
    bool sent = true;
    if (n > 0 && inParts) {
        sent = sendAll(fd, data, size_t(n / 2));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sent = sent && sendAll(fd, data + n / 2, size_t(n - n / 2));
    } else if (n > 0) {
        sent = sendAll(fd, data, size_t(n));
    }
    (void)BIO_reset(out);
    return sent;
}

} // namespace

// --- The fake server ---

FakeCleartextServer::FakeCleartextServer(Request request, Delivery delivery)
    : request_(request), delivery_(delivery)
{
    // The context, the listener and the port are all set before the thread starts, because serve()
    // reads them without a lock. Without a context serve() refuses TLS with "N".
    if (delivery_ != Delivery::Plain)
        tls_ = selfSignedContext();
    listener_ = listenLocal(&port_);
    thread_ = std::thread([this] { serve(); });
}

FakeCleartextServer::~FakeCleartextServer()
{
    // The order matters: serve() uses the listener and the TLS context until it returns, so both
    // are released after the join.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0)
        ::close(listener_);
    SSL_CTX_free(static_cast<SSL_CTX *>(tls_));
}

// A copy of what has been received so far. Bytes of successive connections follow one another, as
// serve() appends and does not clear between them.
QByteArray FakeCleartextServer::afterRequest() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return after_;
}

// The certificate as PEM text, for a client that is to trust it; empty when the server has no TLS.
// The X509 belongs to the context and is not freed here.
QByteArray FakeCleartextServer::certificate() const
{
    X509 *cert = tls_ ? SSL_CTX_get0_certificate(static_cast<SSL_CTX *>(tls_)) : nullptr;
    BIO *out = BIO_new(BIO_s_mem());
    QByteArray pem;
    if (cert && out && PEM_write_bio_X509(out, cert) == 1) {
        char *data = nullptr;
        const long n = BIO_get_mem_data(out, &data);
        pem = QByteArray(data, int(n));
    }
    BIO_free(out);
    return pem;
}

// Called from a test's thread while serve() waits with half a record sent. True means this call
// sent the other half; false means there was nothing left to send. The mutex and the emptied rest_
// ensure that the half goes out once, from here or from serve() after its pause.
bool FakeCleartextServer::finishRecord()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (rest_.isEmpty())
        return false;
    sendAll(restTo_, rest_.constData(), size_t(rest_.size()));
    rest_.clear();
    restSent_.notify_all();
    return true;
}

// Handles one connection at a time, from negotiation to close; another client waits in the listen
// queue meanwhile.
void FakeCleartextServer::serve()
{
    while (!stop_ && listener_ >= 0) {
        // Without a timeout, false here means that stop_ was set.
        if (!readable(listener_, stop_))
            return;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        ++connections_;
        // A client that stops talking does not hold the server's thread for long.
        const timeval most{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &most, sizeof most);
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        SSL *ssl = nullptr;
        const auto plain = [&](char *buf, int n) { return readExactly(fd, buf, size_t(n), stop_); };
        QByteArray packet = readStartupPacket(plain);
        // A client may try GSS encryption and then TLS, so each refused request is followed by
        // reading another packet. A failed read gives an empty packet, which ends the loop and
        // skips the authentication request.
        while (packet.size() == 8 && (be32(packet.constData() + 4) == kSslRequest ||
                                      be32(packet.constData() + 4) == kGssRequest)) {
            if (tls_ && !ssl && be32(packet.constData() + 4) == kSslRequest) {
                // The single byte "S" goes out in clear; the TLS handshake begins after it on the
                // same socket.
                sendAll(fd, "S", 1);
                ssl = SSL_new(static_cast<SSL_CTX *>(tls_));
                SSL_set_fd(ssl, fd);
                const auto overTls = [&](char *buf, int n) { return readExactlyTls(ssl, buf, n); };
                // The startup packet is read again from inside TLS, since what came before was
                // just the request for encryption.
                packet = SSL_accept(ssl) == 1 ? readStartupPacket(overTls) : QByteArray();
                break;
            }
            sendAll(fd, "N", 1);
            packet = readStartupPacket(plain);
        }
        if (!packet.isEmpty()) {
            // Counted apart from connections_, which also includes clients that left before
            // sending a startup packet.
            ++startups_;
            QByteArray request;
            qsizetype firstEnd = 0; // where the request's first message ends
            if (request_ == Request::SaslThenMd5) {
                // The length is given because the text holds zero bytes: 13 letters, the zero
                // ending the name, and an empty name ending the list.
                const QByteArray mechanisms("SCRAM-SHA-256\0\0", 15);
                request += 'R';
                // A message's length counts itself but not the type byte: 4 + 4 + 15 = 23 here, so
                // the message takes 24 bytes and firstEnd is 24.
                putBe32(request, quint32(8 + mechanisms.size()));
                putBe32(request, 10); // AuthenticationSASL
                request += mechanisms;
                firstEnd = request.size();
            }
            request += 'R';
            if (request_ == Request::Cleartext) {
                putBe32(request, 8);
                putBe32(request, 3); // the password in clear, please
            } else {
                // Four bytes each for the length, the code and the salt.
                putBe32(request, 12);
                putBe32(request, 5); // its MD5 hash, with this salt
                request += QByteArray("salt", 4);
            }
            if (firstEnd == 0)
                firstEnd = request.size();
            if (!ssl) {
                sendAll(fd, request.constData(), size_t(request.size()));
            } else {
                // What the session writes is sent from here, as the delivery says.
                BIO *out = BIO_new(BIO_s_mem());
                // The session now owns `out` and writes into it, while it still reads from the
                // socket. Nothing it writes reaches the client until it is sent from here.
                SSL_set0_wbio(ssl, out);
                if (delivery_ == Delivery::TlsAcrossRecords) {
                    // The cut falls three bytes before the end of the first message. For the
                    // cleartext request of 9 bytes the first record carries 6 and the second 3;
                    // with SASL before MD5 it is 21, then 3 + 13 = 16.
                    const int cut = int(firstEnd - 3);
                    SSL_write(ssl, request.constData(), cut);
                    flushTls(fd, out, false);
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    SSL_write(ssl, request.constData() + cut, int(request.size()) - cut);
                    flushTls(fd, out, false);
                } else if (delivery_ == Delivery::TlsRecordFinishedOnRead) {
                    SSL_write(ssl, request.constData(), int(request.size()));
                    char *data = nullptr;
                    const long n = BIO_get_mem_data(out, &data);
                    // Locked before the first half goes out: a finishRecord() called as soon as
                    // the client sees it then waits until rest_ and restTo_ are set. The wait
                    // below releases the mutex so that such a call can proceed.
                    std::unique_lock<std::mutex> lock(mutex_);
                    sendAll(fd, data, size_t(n / 2));
                    rest_ = QByteArray(data + n / 2, int(n - n / 2));
                    restTo_ = fd;
                    // A client that never asks gets the rest after a pause.
                    if (!restSent_.wait_for(lock, std::chrono::milliseconds(300),
                                            [this] { return rest_.isEmpty(); })) {
                        sendAll(fd, rest_.constData(), size_t(rest_.size()));
                        rest_.clear();
                    }
                    // The descriptor is closed at the end of this connection, and its number may
                    // then be reused.
                    restTo_ = -1;
                    (void)BIO_reset(out);
                } else {
                    SSL_write(ssl, request.constData(), int(request.size()));
                    flushTls(fd, out, true);
                }
            }
            // Whatever comes now, until the client closes or is silent for 2 s.
            char buf[4096];
            // SSL_pending is asked first because bytes the session has already decrypted are no
            // longer in the socket, where poll could see them.
            while ((ssl && SSL_pending(ssl) > 0) || readable(fd, stop_, 2000)) {
                const ssize_t r = ssl ? ssize_t(SSL_read(ssl, buf, int(sizeof buf)))
                                      : ::recv(fd, buf, sizeof buf, 0);
                if (r <= 0)
                    break;
                // Held just for the append, so afterRequest() can look while the connection is
                // still open.
                std::lock_guard<std::mutex> lock(mutex_);
                after_.append(buf, int(r));
            }
        }
        // Frees `out` along with the session, and does nothing for a plain connection. The socket
        // is not closed by it, as SSL_set_fd leaves that to the caller.
        SSL_free(ssl);
        ::close(fd);
    }
}

// --- The closing server ---

ClosingServer::ClosingServer(When when) : when_(when)
{
    // The port is known before the thread starts, so a test can connect as soon as the constructor
    // returns.
    listener_ = listenLocal(&port_);
    thread_ = std::thread([this] { serve(); });
}

ClosingServer::~ClosingServer()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0)
        ::close(listener_);
}

void ClosingServer::serve()
{
    while (!stop_ && listener_ >= 0) {
        if (!readable(listener_, stop_))
            return;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        ++connections_;
        const auto plain = [&](char *buf, int n) { return readExactly(fd, buf, size_t(n), stop_); };
        // With AtOnce the empty packet skips the loop and the connection closes without a byte
        // read. Otherwise encryption is negotiated as far as `when_` allows, and the close comes
        // after the startup packet.
        QByteArray packet = when_ == When::AtOnce ? QByteArray() : readStartupPacket(plain);
        while (packet.size() == 8 && (be32(packet.constData() + 4) == kSslRequest ||
                                      be32(packet.constData() + 4) == kGssRequest)) {
            if (when_ == When::InTlsHandshake && be32(packet.constData() + 4) == kSslRequest) {
                // TLS agreed to; the client's hello read, and the connection closed under it.
                sendAll(fd, "S", 1);
                // A TLS record starts with five bytes: type, two of version, two of length. Length
                // bytes 02 00 mean 512 more bytes to read. They are read because closing a TCP
                // socket with unread data can reset the connection instead of ending it normally.
                char head[5];
                if (readExactly(fd, head, sizeof head, stop_)) {
                    QByteArray record((uchar(head[3]) << 8) | uchar(head[4]), Qt::Uninitialized);
                    readExactly(fd, record.data(), size_t(record.size()), stop_);
                }
                break;
            }
            sendAll(fd, "N", 1);
            packet = readStartupPacket(plain);
        }
        ::close(fd);
    }
}

// --- The relay ---

struct CommitRelay::Link {
    // A negative `client` marks a link that is closed or has moved to the held ones; serve()
    // removes it at the end of the pass.
    int client = -1;
    int server = -1;
    bool started = false;  // the startup message has gone: typed messages follow
    QByteArray fromClient; // bytes of a message not yet whole
};

CommitRelay::CommitRelay(int targetPort) : target_(targetPort)
{
    listener_ = listenLocal(&port_);
    thread_ = std::thread([this] { serve(); });
}

CommitRelay::~CommitRelay()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0)
        ::close(listener_);
}

void CommitRelay::dropConnections()
{
    // Each call takes the next number and waits until serve() has caught up with it, so on return
    // the connections linked at that time are closed towards their clients. One pass may answer
    // several calls.
    const int asked = ++dropsAsked_;
    while (dropsDone_ < asked && thread_.joinable())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Works as dropConnections() does, with its own pair of counters: on return both ends of the
// connections held until then are closed.
void CommitRelay::releaseHeld()
{
    const int asked = ++releasesAsked_;
    while (releasesDone_ < asked && thread_.joinable())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void CommitRelay::serve()
{
    // These three lists belong to this thread alone and need no lock; other threads ask for
    // changes through the counters.
    std::vector<Link> links;
    std::vector<int> silent; // the server's ends of dropped connections
    std::vector<Link> held;  // cut connections held open
    auto closeLink = [](Link &l) {
        if (l.client >= 0)
            ::close(l.client);
        if (l.server >= 0)
            ::close(l.server);
        l.client = l.server = -1;
    };
    while (!stop_ && listener_ >= 0) {
        if (dropsDone_ != dropsAsked_) {
            for (Link &l : links) {
                ::close(l.client);
                // The server's end stays open until the relay ends, so the server sees a client
                // gone silent rather than one that disconnected.
                silent.push_back(l.server);
            }
            links.clear();
            dropsDone_ = dropsAsked_.load();
        }
        if (releasesDone_ != releasesAsked_) {
            for (Link &l : held)
                closeLink(l);
            held.clear();
            held_ = 0;
            releasesDone_ = releasesAsked_.load();
        }
        // Rebuilt on each pass: the listener is entry 0, and link i has its client at 1 + 2i and
        // its server at 2 + 2i, so link 1 is at 3 and 4.
        std::vector<pollfd> fds{{listener_, POLLIN, 0}};
        for (const Link &l : links) {
            fds.push_back({l.client, POLLIN, 0});
            fds.push_back({l.server, POLLIN, 0});
        }
        // The timeout lets an idle relay notice stop_ and the requests to drop or release.
        if (::poll(fds.data(), nfds_t(fds.size()), 50) <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            const int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            // The client's connect succeeds and the connection then closes without an answer.
            if (c >= 0 && refuse_) {
                ::close(c);
                continue;
            }
            const int s = c < 0 ? -1 : ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            addr.sin_port = htons(quint16(target_));
            if (s >= 0 && ::connect(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0) {
                // Each message handed on at once, as libpq sends it (no wait for the other
                // end's acknowledgement of the last).
                const int on = 1;
                ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                links.push_back({c, s, false, {}});
            } else {
                if (c >= 0)
                    ::close(c);
                if (s >= 0)
                    ::close(s);
            }
            continue; // the list of sockets changed
        }
        for (size_t i = 0; i < links.size(); ++i) {
            Link &l = links[i];
            const short fromClient = fds[1 + 2 * i].revents;
            const short fromServer = fds[2 + 2 * i].revents;
            char buf[16384];
            // Any event counts, hang-ups and errors included; the recv then returns 0 or less and
            // the link is closed. Data from the server is passed on without looking for message
            // boundaries.
            if (fromServer) {
                const ssize_t r = ::recv(l.server, buf, sizeof buf, 0);
                if (r <= 0 || !sendAll(l.client, buf, size_t(r))) {
                    closeLink(l);
                    continue;
                }
            }
            if (!fromClient)
                continue;
            const ssize_t r = ::recv(l.client, buf, sizeof buf, 0);
            if (r <= 0) {
                closeLink(l);
                continue;
            }
            l.fromClient.append(buf, int(r));
            // Whole messages are handed on one by one, each "COMMIT" looked at first.
            for (;;) {
                QByteArray &b = l.fromClient;
                qsizetype whole = 0;
                if (!l.started) {
                    // The startup message has no type byte and begins with its length. An
                    // incomplete one stays in the buffer until more bytes arrive.
                    if (b.size() < 8 || b.size() < qsizetype(be32(b.constData())))
                        break;
                    whole = be32(b.constData());
                    const quint32 code = be32(b.constData() + 4);
                    // After a request for encryption the client sends another untyped packet, so
                    // the link does not count as started yet.
                    if (code != kSslRequest && code != kGssRequest)
                        l.started = true;
                } else {
                    if (b.size() < 5 || b.size() < qsizetype(be32(b.constData() + 1)) + 1)
                        break;
                    // The length leaves out the type byte, hence the 1: a query "COMMIT" has
                    // length 4 + 7 = 11 with its closing zero, and takes 12 bytes.
                    whole = qsizetype(be32(b.constData() + 1)) + 1;
                    // Read once, so the test and the choice below act on the same value even if a
                    // test changes cut_ meanwhile.
                    const Cut cut = cut_;
                    // The text starts after the type and the length. Removing the closing zero
                    // exposes any blanks before it, which the second trim takes off: "commit \0"
                    // matches, while "COMMIT;" does not.
                    const bool commit =
                        b[0] == 'Q' && QByteArray(b.constData() + 5, int(whole - 5))
                                               .trimmed()
                                               .replace('\0', "")
                                               .trimmed()
                                               .compare("COMMIT", Qt::CaseInsensitive) == 0;
                    if (commit && cut != Cut::None) {
                        // One setting cuts one COMMIT; later ones pass until a test sets it again.
                        cut_ = Cut::None;
                        ++cuts_;
                        // With any other cut the COMMIT is not handed on at all, so the server
                        // never receives it.
                        if (cut == Cut::AfterCommit) {
                            // Handed on, and its whole reply awaited (up to ReadyForQuery), so
                            // the server has committed before the connection goes.
                            sendAll(l.server, b.constData(), size_t(whole));
                            // The reply is read here and not passed to the client, which cannot
                            // tell from its side whether the commit happened. 'Z' is the type byte
                            // of ReadyForQuery.
                            QByteArray reply;
                            while (!reply.contains('Z') && readable(l.server, stop_, 5000)) {
                                const ssize_t got = ::recv(l.server, buf, sizeof buf, 0);
                                if (got <= 0)
                                    break;
                                reply.append(buf, int(got));
                            }
                        }
                        if (hold_) {
                            // The copy in `held` takes over both sockets, and the client sees
                            // neither a reply nor a close until releaseHeld() or the relay's end.
                            // Setting the link's own descriptors to -1 keeps them from being
                            // closed twice.
                            held.push_back(l);
                            held_ = int(held.size());
                            l.client = l.server = -1;
                        } else {
                            closeLink(l);
                        }
                        break;
                    }
                }
                if (!sendAll(l.server, b.constData(), size_t(whole))) {
                    closeLink(l);
                    break;
                }
                // One recv may bring several messages, so the loop goes on with what remains.
                b.remove(0, whole);
            }
        }
        // Removed after the loop over the links, not during it: erasing earlier would shift the
        // links against their entries in `fds`.
        std::erase_if(links, [](const Link &l) { return l.client < 0; });
    }
    // The thread closes what it still holds before it ends, including the server's ends kept open
    // by dropConnections().
    for (Link &l : links)
        closeLink(l);
    for (Link &l : held)
        closeLink(l);
    for (const int fd : silent)
        ::close(fd);
}

} // namespace velmora::test
