/*
 * Builds tile addresses and the request identity from build settings, sending nothing itself.
 * urlDe asks base() anew on each call, so a base changed by a test takes effect from the next
 * address.
 */
#include "core/media/servidor_de_teselas.h"

#include "core/build_config.h"
#include "core/net/api_config.h"

namespace tolvan {
namespace {

#if defined(TOLVAN_TEST_SEAMS)
// Handed out by reference: the setter writes through it and base() reads it.
QString& baseDePruebas() {
    static QString base;
    return base;
}
#endif

// Removes all trailing slashes, so that urlDe, which adds its own, makes no double one.
QString sinBarraFinal(QString base) {
    while (base.endsWith(u'/')) base.chop(1);
    return base;
}

}  // namespace

QString ServidorDeTeselas::base() {
#if defined(TOLVAN_TEST_SEAMS)
    // The base set in code wins over the environment, which wins over the built-in one.
    if (!baseDePruebas().isEmpty()) return sinBarraFinal(baseDePruebas());
    // The test programs set it, so that no test reaches a tile server on the internet.
    const QString deEntorno = qEnvironmentVariable("TOLVAN_PRUEBA_TESELAS");
    if (!deEntorno.isEmpty()) return sinBarraFinal(deEntorno);
#endif
    return sinBarraFinal(QString::fromUtf8(build::kTileBase));
}

QString ServidorDeTeselas::urlDe(int x, int y) {
    return base() + u'/' + QString::number(kZoom) + u'/' + QString::number(x) + u'/' + QString::number(y) +
           QStringLiteral(".png");
}

QString ServidorDeTeselas::agente() { return QStringLiteral("Tolvan/2 (+") + ApiConfig::apiBase() + u')'; }

QString ServidorDeTeselas::paginaDeLicencia() { return QStringLiteral("https://www.openstreetmap.org/copyright"); }

#if defined(TOLVAN_TEST_SEAMS)
void ServidorDeTeselas::setBaseParaPruebas(const QString& base) { baseDePruebas() = base; }
#endif

}  // namespace tolvan
