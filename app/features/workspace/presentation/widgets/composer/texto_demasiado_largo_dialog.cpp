/*
 * Asks what to do with a text over the message limit and turns the answer into the text to send.
 * confirmarLargoDelTexto lets a text within the limit through at once; for a longer one it waits
 * for mostrarTextoDemasiadoLargo, whose buttons carry the actions as integers through the modal
 * layer's result. The caller gets a text to go on with, or nullopt to stop.
 */
#include "features/workspace/presentation/widgets/composer/texto_demasiado_largo_dialog.h"

#include "core/ui/dialogos/contenido_de_alerta.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/domain/models/text_helpers.h"
#include "features/workspace/presentation/widgets/composer/reglas_del_compositor.h"

#include <vector>

namespace tolvan {

QCoro::Task<AccionTextoLargo> mostrarTextoDemasiadoLargo(QWidget* context) {
    const TolvanColors c = TolvanColorsX::colors(context);
    std::vector<BotonDeAlerta> botones;
    BotonDeAlerta cancelar;
    cancelar.texto = QStringLiteral("Cancelar");
    cancelar.clave = QStringLiteral("texto-largo-cancelar");
    cancelar.valor = static_cast<int>(AccionTextoLargo::cancelar);
    cancelar.color = c.textoSecundario;
    botones.push_back(cancelar);
    BotonDeAlerta borrar;
    borrar.texto = QStringLiteral("Borrar el texto");
    borrar.clave = QStringLiteral("texto-largo-borrar");
    borrar.valor = static_cast<int>(AccionTextoLargo::borrarTexto);
    borrar.color = c.peligro;
    botones.push_back(borrar);
    BotonDeAlerta enviar;
    enviar.texto = QStringLiteral("Enviar");
    enviar.clave = QStringLiteral("texto-largo-enviar");
    enviar.valor = static_cast<int>(AccionTextoLargo::enviar);
    enviar.relleno = true;
    enviar.foco = true;
    botones.push_back(enviar);

    CapaModal::Opciones o;
    o.clave = QStringLiteral("texto-demasiado-largo");
    o.ancho = 400;
    const QString titulo = QStringLiteral("El texto es demasiado largo");
    const QString mensaje = QStringLiteral("Solo se van a enviar los primeros ") + conMiles() +
                            QStringLiteral(" caracteres. ¿Querés continuar?");
    // The layer's own function type, not the lambda's, in the coroutine's frame (see
    // CompositorDelChat::_sendMessage).
    CapaModal::Constructor constructor = [titulo, mensaje, botones](QWidget* tarjeta) {
        return contenidoDeAlerta(tarjeta, titulo, mensaje, botones);
    };
    CapaModal* capa = CapaModal::abrir(context, std::move(o), constructor);
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    // Tested before the cast: an invalid QVariant converts to 0, and 0 is
    // AccionTextoLargo::enviar, so a dismissal would otherwise count as a choice to send.
    if (!valor.isValid()) co_return AccionTextoLargo::cancelar;
    co_return static_cast<AccionTextoLargo>(valor.toInt());
}

// `borrar` and `texto` are taken by value because the coroutine is suspended while the dialog is
// open, when the caller's own variables may be gone.
QCoro::Task<std::optional<QString>> confirmarLargoDelTexto(QWidget* context, std::function<void()> borrar,
                                                           QString texto) {
    if (!necesitaConfirmarLargo(texto)) co_return texto;
    auto pregunta = mostrarTextoDemasiadoLargo(context);
    const AccionTextoLargo accion = co_await pregunta;
    switch (accion) {
        case AccionTextoLargo::enviar:
            co_return recortarAlMaximo(texto);
        case AccionTextoLargo::borrarTexto:
            // Calling an empty std::function throws, so the test lets a caller with nothing to
            // clear pass none.
            if (borrar) borrar();
            co_return std::nullopt;
        case AccionTextoLargo::cancelar:
            break;
    }
    // Cancelling and clearing both end in nullopt; only the run of `borrar` sets them apart.
    co_return std::nullopt;
}

}  // namespace tolvan
