/*
 * Keeps the chosen view and the dismissal of the two help banners in memory and mirrors them to
 * the preferences. Loading takes effect once; a user's choice changes the value and signals it
 * first, then writes it, so views react even when the store fails. Writes and reads go through one
 * wrapper that swallows standard exceptions.
 */
#include "features/workspace/presentation/viewmodels/mi_tablero/preferencias_de_mi_tablero.h"

#include "core/preferences.h"

#include <exception>
#include <utility>

namespace tolvan {
namespace {

Preferences& almacen(Preferences* propias) { return propias ? *propias : Preferences::shared(); }

// A store that cannot be read or written is not reported: the value in memory stands.
template <typename F>
void sinFallar(F&& f) {
    // The store is looked up inside `f`, so a failure to obtain it is swallowed too. Exceptions
    // not derived from std::exception still pass through.
    try {
        f();
    } catch (const std::exception&) {}
}

}  // namespace

QString nombreDeVista(VistaMiTablero vista) {
    return vista == VistaMiTablero::tablero ? QStringLiteral("tablero") : QStringLiteral("lista");
}

std::optional<VistaMiTablero> vistaDeNombre(const QString& texto) {
    // Goes through `nombreDeVista`, so reading and writing share one spelling; a new view must be
    // added both there and to this list.
    for (VistaMiTablero v : {VistaMiTablero::lista, VistaMiTablero::tablero})
        if (nombreDeVista(v) == texto) return v;
    return std::nullopt;
}

PreferenciaVistaMiTablero::PreferenciaVistaMiTablero(Preferences* preferencias, QObject* parent)
    : QObject(parent), preferencias_(preferencias) {}

PreferenciaVistaMiTablero& PreferenciaVistaMiTablero::instancia() {
    static auto* una = new PreferenciaVistaMiTablero();
    return *una;
}

void PreferenciaVistaMiTablero::cargar() {
    if (_cargada) return;
    // Set before the read: a failed read is not repeated, and the default stays.
    _cargada = true;
    sinFallar([&] {
        const std::optional<QString> guardada = almacen(preferencias_).getString(QString::fromLatin1(kClave));
        if (!guardada) return;
        if (const auto vista = vistaDeNombre(*guardada)) poner(*vista);
    });
}

void PreferenciaVistaMiTablero::elegir(VistaMiTablero vista) {
    // From here on `cargar` does nothing, so the stored view cannot override what the user chose.
    _cargada = true;
    poner(vista);
    sinFallar([&] { almacen(preferencias_).setString(QString::fromLatin1(kClave), nombreDeVista(vista)); });
}

void PreferenciaVistaMiTablero::poner(VistaMiTablero vista) {
    // Choosing the current view again emits no signal, though `elegir` still writes it.
    if (vista == valor_) return;
    valor_ = vista;
    Q_EMIT cambiado(valor_);
}

AyudaDeMiTablero::AyudaDeMiTablero(QString clave, Preferences* preferencias, QObject* parent)
    : QObject(parent), clave_(std::move(clave)), preferencias_(preferencias) {}

AyudaDeMiTablero& AyudaDeMiTablero::tablero() {
    static auto* una = new AyudaDeMiTablero(QString::fromLatin1(kClaveTablero));
    return *una;
}

AyudaDeMiTablero& AyudaDeMiTablero::lista() {
    static auto* una = new AyudaDeMiTablero(QString::fromLatin1(kClaveLista));
    return *una;
}

void AyudaDeMiTablero::cargar() {
    if (_cargada) return;
    _cargada = true;
    sinFallar([&] {
        // The stored flag means "closed" while `valor_` means "show", so the two are opposites. A
        // missing or false flag leaves the banner showing.
        if (almacen(preferencias_).getBool(clave_) != true || !valor_) return;
        valor_ = false;
        Q_EMIT cambiado(valor_);
    });
}

void AyudaDeMiTablero::cerrar() {
    _cargada = true;
    // Closing twice signals once, but the dismissal is written each time, which gives a failed
    // write another chance.
    if (valor_) {
        valor_ = false;
        Q_EMIT cambiado(valor_);
    }
    sinFallar([&] { almacen(preferencias_).setBool(clave_, true); });
}

}  // namespace tolvan
