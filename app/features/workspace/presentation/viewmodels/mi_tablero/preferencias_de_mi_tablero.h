#pragma once

// The small choices of My board kept on the device: which view the classic board shows
// (`PreferenciaVistaMiTablero`) and whether each help banner was dismissed
// (`AyudaDeMiTablero`). The column order is `OrdenMiTablero` (orden_mi_tablero.h).
//
// Each choice is one process-wide value, made on first use with its default, read from the
// preferences at most once per process (the first `cargar`; once the user chose, it is never
// read again) and written through on every change. A failing store is never reported: the
// value in memory stands. Their keys carry no "tolvan_" prefix, so a sign-out keeps them and
// every account of the device shares them.

#include <QObject>
#include <QString>

#include <optional>

namespace tolvan {

class Preferences;

// The classic My board's views, in this order; the stored form is the member's name.
enum class VistaMiTablero { lista, tablero };

QString nombreDeVista(VistaMiTablero vista);
// The member whose name is `texto`; none for any other text.
std::optional<VistaMiTablero> vistaDeNombre(const QString& texto);

class PreferenciaVistaMiTablero : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kClave = "mi_tablero_vista";

    // `preferencias`: none, the process-wide ones (looked up at every read and write).
    explicit PreferenciaVistaMiTablero(Preferences* preferencias = nullptr, QObject* parent = nullptr);
    // The one of the process, made on first access; it lives until the process ends.
    static PreferenciaVistaMiTablero& instancia();

    VistaMiTablero valor() const { return valor_; }
    bool cargada() const { return _cargada; }

    // Reads the stored view once; a text that names no view leaves the value as it is.
    void cargar();
    // The user's choice: set at once, then written.
    void elegir(VistaMiTablero vista);

Q_SIGNALS:
    void cambiado(VistaMiTablero valor);

private:
    void poner(VistaMiTablero vista);

    Preferences* preferencias_;
    VistaMiTablero valor_ = VistaMiTablero::lista;
    bool _cargada = false;
};

// Whether one help banner is to be shown (true until the user closes it).
class AyudaDeMiTablero : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kClaveTablero = "mi_tablero_ayuda_tablero_cerrada";
    static constexpr const char* kClaveLista = "mi_tablero_ayuda_lista_cerrada";

    AyudaDeMiTablero(QString clave, Preferences* preferencias = nullptr, QObject* parent = nullptr);
    // The hint above the sliding board and the one above the list, made on first access.
    static AyudaDeMiTablero& tablero();
    static AyudaDeMiTablero& lista();

    const QString& clave() const { return clave_; }
    bool valor() const { return valor_; }
    bool cargada() const { return _cargada; }

    // Reads the dismissal once: stored and true hides the banner.
    void cargar();
    // Hides the banner at once and for good.
    void cerrar();

Q_SIGNALS:
    void cambiado(bool mostrar);

private:
    QString clave_;
    Preferences* preferencias_;
    bool valor_ = true;
    bool _cargada = false;
};

}  // namespace tolvan
