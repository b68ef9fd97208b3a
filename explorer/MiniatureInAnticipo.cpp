#include "explorer/MiniatureInAnticipo.h"

#include "explorer/Postit.h"
#include "platform/image/Reduced.h"

#include <QFile>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace Postit
{

namespace
{

constexpr int kFiliMassimi = 4;

MiniatureInAnticipo *gAttivo = nullptr;

// What tells that a file is still the one that was read: any write changes its change time.
struct Firma {
    dev_t dispositivo = 0;
    ino_t nodo = 0;
    off_t dimensione = 0;
    timespec modifica{};
    timespec cambio{};

    bool operator==(const Firma &o) const
    {
        return dispositivo == o.dispositivo && nodo == o.nodo && dimensione == o.dimensione &&
               modifica.tv_sec == o.modifica.tv_sec && modifica.tv_nsec == o.modifica.tv_nsec &&
               cambio.tv_sec == o.cambio.tv_sec && cambio.tv_nsec == o.cambio.tv_nsec;
    }
};

std::optional<Firma> firma(const QString &file)
{
    struct stat st {
    };
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return std::nullopt;
    return Firma{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

enum class Fase {
    Attesa,  // beyond the limit
    Coda,    // waiting for a thread
    InCorso, // a thread decodes it
    Pronta,  // made, waiting for the store
    Chiusa,  // taken, dropped, or left to the store
};

struct Pagina {
    QString file;
    Fase fase = Fase::Attesa;
    QByteArray dati; // empty when the decode failed
    std::optional<Firma> letta;
};

} // namespace

struct MiniatureInAnticipo::Impl {
    std::mutex m;
    std::condition_variable lavoro; // a page queued, or the end
    std::condition_variable fatto;  // a page made
    std::vector<Pagina> pagine;
    std::deque<int> coda;
    int corrente = 0; // the file in hand
    int prossima = 0; // the next page to queue
    int profondita = 0;
    int avviati = 0;  // threads started
    int occupati = 0; // threads decoding a page
    int anticipate = 0;
    bool fine = false;
    std::vector<std::thread> fili;
    MiniatureInAnticipo *precedente = nullptr;

    // Queues the pages from the one in hand up to the limit. Under the lock.
    void riempi()
    {
        prossima = std::max(prossima, corrente);
        const int limite = std::min<int>(int(pagine.size()), corrente + profondita);
        // One thread woken a page queued: a batch that moves one file on wakes one, not all.
        for (; prossima < limite; ++prossima) {
            pagine[size_t(prossima)].fase = Fase::Coda;
            coda.push_back(prossima);
            lavoro.notify_one();
        }
    }

    void lavora()
    {
        std::unique_lock l(m);
        for (;;) {
            lavoro.wait(l, [this] { return fine || !coda.empty(); });
            if (fine)
                return;
            const int i = coda.front();
            coda.pop_front();
            Pagina &p = pagine[size_t(i)];
            if (p.fase != Fase::Coda)
                continue;
            p.fase = Fase::InCorso;
            ++occupati;
            const QString file = p.file;
            l.unlock();
            QByteArray dati;
            std::optional<Firma> letta;
            try {
                letta = firma(file);
                if (letta) {
                    dati = DatiThumbnail(image::loadReducedQuick(file, 100));
                    // Written while it was read: what was read may be neither version.
                    if (firma(file) != letta)
                        dati.clear();
                }
            } catch (...) {
                dati.clear();
            }
            l.lock();
            --occupati;
            if (i < corrente) {
                p.fase = Fase::Chiusa; // the batch went past it
            } else {
                p.fase = Fase::Pronta;
                p.dati = std::move(dati);
                p.letta = letta;
            }
            fatto.notify_all();
        }
    }
};

MiniatureInAnticipo::MiniatureInAnticipo(const QStringList &files, int fili) : d(new Impl)
{
    fili = std::clamp(fili, 0, kFiliMassimi);
    d->pagine.resize(size_t(files.size()));
    for (qsizetype i = 0; i < files.size(); ++i)
        d->pagine[size_t(i)].file = files.at(i);
    d->profondita = 2 * fili;
    {
        std::lock_guard l(d->m);
        d->riempi();
    }
    d->fili.reserve(size_t(fili));
    for (int i = 0; i < fili; ++i) {
        try {
            d->fili.emplace_back([this] { d->lavora(); });
        } catch (const std::system_error &) {
            break; // fewer threads; with none the store makes every thumbnail itself
        }
        std::lock_guard l(d->m);
        ++d->avviati;
    }
    d->precedente = std::exchange(gAttivo, this);
}

MiniatureInAnticipo::~MiniatureInAnticipo()
{
    gAttivo = d->precedente;
    {
        std::lock_guard l(d->m);
        d->fine = true;
    }
    d->lavoro.notify_all();
    for (std::thread &t : d->fili)
        t.join();
}

int MiniatureInAnticipo::FiliDellaMacchina()
{
    const int nuclei = QThread::idealThreadCount();
    return nuclei <= 1 ? 0 : std::min(nuclei, kFiliMassimi);
}

int MiniatureInAnticipo::Anticipate() const
{
    std::lock_guard l(d->m);
    return d->anticipate;
}

MiniatureInAnticipo *MiniatureInAnticipo::Attivo()
{
    return gAttivo;
}

void MiniatureInAnticipo::Avanza(int indice)
{
    std::lock_guard l(d->m);
    for (int i = d->corrente; i < std::min(indice, d->prossima); ++i) {
        Pagina &p = d->pagine[size_t(i)];
        // A page under way is dropped by its thread when it ends.
        if (p.fase == Fase::Coda || p.fase == Fase::Pronta) {
            p.fase = Fase::Chiusa;
            p.dati = QByteArray();
        }
    }
    d->corrente = std::max(d->corrente, indice);
    d->riempi();
}

std::optional<QByteArray> MiniatureInAnticipo::Prendi(const QString &file)
{
    std::unique_lock l(d->m);
    for (int i = d->corrente; i < d->prossima; ++i) {
        Pagina &p = d->pagine[size_t(i)];
        if (p.fase == Fase::Chiusa || p.file != file)
            continue;
        // A page no thread took yet waits for a free thread; with every thread at another page it
        // is made here at once instead.
        for (;;) {
            if (p.fase == Fase::Coda && d->occupati >= d->avviati) {
                p.fase = Fase::Chiusa;
                return std::nullopt;
            }
            if (p.fase != Fase::Coda && p.fase != Fase::InCorso)
                break;
            d->fatto.wait(l);
        }
        if (p.fase != Fase::Pronta)
            return std::nullopt;
        p.fase = Fase::Chiusa;
        QByteArray dati = std::exchange(p.dati, QByteArray());
        const std::optional<Firma> letta = p.letta;
        l.unlock();
        if (dati.isEmpty() || !letta || firma(file) != letta)
            return std::nullopt;
        ++d->anticipate;
        return dati;
    }
    return std::nullopt;
}

} // namespace Postit
