/*
 * Asks the user before work is lost or a destructive action runs, and reports operations that
 * fail. preguntarSiDescartar assembles buttons whose values are DecisionAlSalir numbers, opens
 * them as an alert in a CapaModal and turns the closing value back into the enum. confirmarAccion
 * hands its question to confirmarAdaptativo, while avisarSiFalla waits for an operation and shows
 * its error text in a toast.
 */
#include "core/ui/dialogos/preguntar_si_descartar.h"

#include "core/ui/dialogos/contenido_de_alerta.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/menus/menu_adaptativo.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"

#include <vector>

namespace tolvan {

QCoro::Task<DecisionAlSalir> preguntarSiDescartar(QWidget* context, bool editando, bool conGuardar) {
    const TolvanColors c = TolvanColorsX::colors(context);
    const QString titulo =
        editando ? QStringLiteral("¿Descartar los cambios?") : QStringLiteral("¿Descartar la tarea?");
    // The text for a new task; it stands whatever conGuardar says, which changes the wording only
    // when editing.
    QString mensaje = QStringLiteral("Lo que escribiste se va a perder.");
    if (editando) {
        mensaje = conGuardar ? QStringLiteral(
                                   "Hiciste cambios que todavía no guardaste. Si los descartás, la tarea "
                                   "queda como estaba.")
                             : QStringLiteral("Si los descartás, la tarea queda como estaba.");
    }
    std::vector<BotonDeAlerta> botones;
    BotonDeAlerta descartar;
    descartar.texto = QStringLiteral("Descartar");
    descartar.clave = QStringLiteral("salir-descartar");
    // The enum travels through the QVariant as an int, here 0, and is cast back after the wait.
    descartar.valor = static_cast<int>(DecisionAlSalir::descartar);
    descartar.color = c.peligro;
    botones.push_back(descartar);
    if (conGuardar) {
        BotonDeAlerta guardar;
        guardar.texto = QStringLiteral("Guardar");
        guardar.clave = QStringLiteral("salir-guardar");
        guardar.valor = static_cast<int>(DecisionAlSalir::guardar);
        botones.push_back(guardar);
    }
    BotonDeAlerta seguir;
    seguir.texto = editando ? QStringLiteral("Seguir editando") : QStringLiteral("Seguir creando");
    seguir.clave = QStringLiteral("salir-seguir");
    seguir.valor = static_cast<int>(DecisionAlSalir::seguir);
    seguir.relleno = true;
    // Focus goes to the choice that loses nothing, so a key pressed by reflex does not discard the
    // work.
    seguir.foco = true;
    botones.push_back(seguir);

    CapaModal::Opciones o;
    o.clave = QStringLiteral("tarea-sin-guardar");
    o.ancho = 420;
    auto constructor = [titulo, mensaje, botones](QWidget* tarjeta) {
        return contenidoDeAlerta(tarjeta, titulo, mensaje, botones);
    };
    CapaModal* capa = CapaModal::abrir(context, std::move(o), constructor);
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    // Has to come before toInt(): an invalid value converts to 0, which is descartar, so
    // dismissing the prompt would throw the changes away.
    if (!valor.isValid()) co_return DecisionAlSalir::seguir;
    co_return static_cast<DecisionAlSalir>(valor.toInt());
}

QCoro::Task<bool> confirmarAccion(QWidget* context, QString confirmar, QString mensaje, QString titulo) {
    OpcionesDeConfirmacion opciones;
    opciones.claveConfirmar = QStringLiteral("confirmar-accion");
    opciones.destructiva = true;
    auto pregunta = confirmarAdaptativo(context, std::move(confirmar), std::move(mensaje), std::move(titulo), opciones);
    const bool si = co_await pregunta;
    co_return si;
}

// The context is used only before the wait; afterwards the function works with its own copies and
// may outlive the view.
QCoro::Task<bool> avisarSiFalla(QWidget* context, QCoro::Task<std::optional<QString>> operacion, QString titulo) {
    // Taken before the wait, so that a view closed meanwhile still gets its toast.
    const std::optional<Toaster> toaster = Toaster::maybeOf(context);
    const std::optional<QString> error = co_await operacion;
    if (!error) co_return true;
    if (toaster) {
        OpcionesDeToast opciones;
        opciones.descripcion = *error;
        opciones.error = true;
        opciones.duracion = 6000;
        // The captured Toaster is const, so the toast is shown through a mutable copy.
        auto copia = *toaster;
        copia.mostrar(titulo, opciones);
    }
    // Reached with or without a toaster: the caller learns of the failure even when no toast could
    // be shown.
    co_return false;
}

}  // namespace tolvan
