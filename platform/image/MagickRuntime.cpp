#include "platform/image/MagickRuntime.h"

#include <Magick++.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <mutex>

namespace image
{
namespace
{

bool g_policy = false;

QString programDir()
{
    const QByteArray env = qgetenv("VELMORA_PROGRAM_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

bool authorized(MagickCore::PolicyDomain domain, MagickCore::PolicyRights rights, const char *what)
{
    return MagickCore::IsRightsAuthorized(domain, rights, what) != MagickCore::MagickFalse;
}

} // namespace

bool coderReadable(const char *coder)
{
    ensureMagick();
    return authorized(MagickCore::CoderPolicyDomain, MagickCore::ReadPolicyRights, coder);
}

bool policyInForce()
{
    ensureMagick();
    return g_policy;
}

bool ensureMagick()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const QString dir = QDir(programDir()).filePath(QStringLiteral("magick"));
        // Our folder comes first; the system's own policy files can only narrow what ours allows.
        qputenv("MAGICK_CONFIGURE_PATH", QFile::encodeName(dir));
        Magick::InitializeMagick(QFile::encodeName(programDir()).constData());
        // Limits of our own, whatever the policy files say (the library keeps the lower value).
        Magick::ResourceLimits::memory(512ull << 20);
        Magick::ResourceLimits::map(1024ull << 20);
        // No pixel cache on disk: a page that does not fit in memory fails at once.
        Magick::ResourceLimits::disk(16ull << 20);
        Magick::ResourceLimits::area(160ull * 1000 * 1000);
        Magick::ResourceLimits::width(32000);
        Magick::ResourceLimits::height(32000);
        Magick::ResourceLimits::listLength(4096);
        // The policy is in force when the coders we need are allowed and the dangerous ones (vector
        // and script formats, text, PostScript, URLs) and every delegate program are refused.
        static const char *const denied[] = {
            "MVG",   "MSL",   "SVG",     "TXT",       "TEXT", "PS", "EPS", "PDF",  "URL", "HTTP",
            "HTTPS", "LABEL", "CAPTION", "EPHEMERAL", "INFO", "X",  "XWD", "MIFF", "HTML"};
        static const char *const needed[] = {"PCX", "DCX", "TIFF", "JPEG", "BMP", "PNG"};
        bool ok = QFileInfo::exists(QDir(dir).filePath(QStringLiteral("policy.xml")));
        for (const char *c : denied)
            if (authorized(MagickCore::CoderPolicyDomain, MagickCore::ReadPolicyRights, c))
                ok = false;
        for (const char *c : needed)
            if (!authorized(MagickCore::CoderPolicyDomain, MagickCore::ReadPolicyRights, c))
                ok = false;
        if (authorized(MagickCore::DelegatePolicyDomain, MagickCore::ExecutePolicyRights, "gs") ||
            authorized(MagickCore::DelegatePolicyDomain, MagickCore::ExecutePolicyRights,
                       "anything"))
            ok = false;
        g_policy = ok;
        if (!ok)
            qWarning(
                "imaging: the imaging policy in %s is not in force; images will not be decoded",
                qPrintable(dir));
    });
    return g_policy;
}

} // namespace image
