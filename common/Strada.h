// A road: the function object through which one subsystem reaches another's window or service
// that it may not name (the other lies above it, or is the shell's to choose). The subsystem that
// calls the road declares it; the shell installs every road's end at start-up
// (shell/StradeProgramma). A road that was never installed throws StradaNonInstallata when called,
// which the caller shows as any failure, so a missing road is never a silent no-op. Tests set the
// roads they record.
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
    virtual void disinstalla() = 0;

    // Every road of the program, in the order they were made.
    static QList<StradaBase *> tutte();
    static StradaBase *trova(const QString &nome);

protected:
    explicit StradaBase(QString nome);
    virtual ~StradaBase();

private:
    QString nome_;
};

template <class Firma> class Strada;

template <class R, class... A> class Strada<R(A...)> final : public StradaBase
{
public:
    using Funzione = std::function<R(A...)>;

    explicit Strada(QString nome) : StradaBase(std::move(nome)) {}

    // The end of the road (an empty function leaves the road uninstalled).
    Strada &operator=(Funzione f)
    {
        f_ = std::move(f);
        return *this;
    }

    R operator()(A... a) const
    {
        if (!f_)
            throw StradaNonInstallata(nome());
        return f_(std::forward<A>(a)...);
    }

    bool installata() const override { return bool(f_); }
    void disinstalla() override { f_ = nullptr; }
    // The installed function, for a test that keeps one road of the program's while it records
    // the others.
    const Funzione &funzione() const { return f_; }

private:
    Funzione f_;
};
