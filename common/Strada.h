// A road: the function object through which one subsystem reaches another's window or service
// that it may not name (the other lies above it, or is the shell's to choose). The subsystem that
// calls the road declares it; the shell installs every road at start-up (shell/StradeProgramma),
// the program's own end or, for a window not built yet, a stand-in listed there. A road that was
// never installed throws StradaNonInstallata when called, which the caller shows as any failure,
// so a missing road is never a silent no-op. Tests set the roads they record.
#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <stdexcept>

class StradaNonInstallata : public std::runtime_error
{
public:
    explicit StradaNonInstallata(const QString &nome);
};

class StradaBase
{
public:
    StradaBase(const StradaBase &) = delete;
    StradaBase &operator=(const StradaBase &) = delete;

    // The road's name, "Subsystem::Road".
    const QString &nome() const { return nome_; }
    virtual bool installata() const = 0;
    // Installed with a stand-in of a window not built yet.
    bool segnaposto() const { return segnaposto_; }
    virtual void disinstalla() = 0;

    // Every road of the program, in the order they were made.
    static QList<StradaBase *> tutte();
    static StradaBase *trova(const QString &nome);

protected:
    explicit StradaBase(QString nome);
    virtual ~StradaBase();

    bool segnaposto_ = false;

private:
    QString nome_;
};

template <class Firma> class Strada;

template <class R, class... A> class Strada<R(A...)> final : public StradaBase
{
public:
    using Funzione = std::function<R(A...)>;

    explicit Strada(QString nome) : StradaBase(std::move(nome)) {}

    // The real end of the road (an empty function leaves the road uninstalled).
    Strada &operator=(Funzione f)
    {
        f_ = std::move(f);
        segnaposto_ = false;
        return *this;
    }
    // A stand-in of a window not built yet; only the shell's table of stand-ins installs one.
    void installaSegnaposto(Funzione f)
    {
        f_ = std::move(f);
        segnaposto_ = bool(f_);
    }

    R operator()(A... a) const
    {
        if (!f_)
            throw StradaNonInstallata(nome());
        return f_(std::forward<A>(a)...);
    }

    bool installata() const override { return bool(f_); }
    void disinstalla() override
    {
        f_ = nullptr;
        segnaposto_ = false;
    }
    // The installed function, for a test that keeps one road of the program's while it records
    // the others.
    const Funzione &funzione() const { return f_; }

private:
    Funzione f_;
};
