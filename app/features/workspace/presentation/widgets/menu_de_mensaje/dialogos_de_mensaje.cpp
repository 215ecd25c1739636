/*
 * Asks the user about one message through modal layers and hands the answer back as the result of
 * a coroutine. Each alert question assembles its buttons and gives them to alerta, which opens a
 * CapaModal, waits for its result as a QVariant and returns it; the question then maps that value
 * to its own return type, with an invalid QVariant standing for a dismissal. The edit dialog
 * builds its own content instead, and its save button starts a second coroutine that checks the
 * length and closes the layer with the final text, which wakes the waiting one.
 */
#include "features/workspace/presentation/widgets/menu_de_mensaje/dialogos_de_mensaje.h"

#include "core/ui/dialogos/contenido_de_alerta.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/menus/menu_adaptativo.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/composer/texto_demasiado_largo_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

namespace tolvan {
namespace {

// The value given here is what the waiting question receives on a press, so a button built with an
// invalid QVariant counts the same as dismissing the alert.
BotonDeAlerta boton(const QString& texto, const QString& clave, const QVariant& valor, const QColor& color) {
    BotonDeAlerta b;
    b.texto = texto;
    b.clave = clave;
    b.valor = valor;
    b.color = color;
    return b;
}

// An alert with these buttons; the pressed button's value, or an invalid one when dismissed.
QCoro::Task<QVariant> alerta(QWidget* context, QString clave, QString titulo, QString texto,
                             std::vector<BotonDeAlerta> botones) {
    CapaModal::Opciones o;
    o.clave = std::move(clave);
    o.ancho = 400;
    // Captures by value, so the builder does not depend on the variables of this coroutine's
    // frame.
    auto constructor = [titulo, texto, botones](QWidget* tarjeta) {
        return contenidoDeAlerta(tarjeta, titulo, texto, botones);
    };
    CapaModal* capa = CapaModal::abrir(context, std::move(o), constructor);
    auto espera = capa->resultado();
    // Nothing after this wait touches context or the layer, which may both be gone by the time it
    // resumes.
    const QVariant valor = co_await espera;
    co_return valor;
}

// "Guardar": the trimmed text through the length check; the dialog closes with what comes back.
QCoro::Task<void> guardarEdicion(QPointer<QWidget> cuerpo, QPointer<QPlainTextEdit> campo) {
    // The length check gets this as a callback and may outlive the dialog, hence the test of the
    // QPointer before clearing.
    auto borrar = [campo] {
        if (campo) campo->clear();
    };
    // The field is read before the first suspension, while the click that started this coroutine
    // still guarantees that it exists.
    auto largo = confirmarLargoDelTexto(cuerpo, borrar, campo->toPlainText().trimmed());
    const std::optional<QString> final = co_await largo;
    // The dialog may have been destroyed during the wait. When no text comes back the layer is
    // left open, so the user can go on editing.
    if (!cuerpo || !final) co_return;
    // A QString makes a valid QVariant even when it is empty, which is how pedirTextoEditado tells
    // a save from a cancel.
    if (CapaModal* capa = CapaModal::de(cuerpo)) capa->cerrar(*final);
}

}  // namespace

QCoro::Task<std::optional<QString>> preguntarComoEliminar(QWidget* context, bool paraTodos) {
    const TolvanColors c = TolvanColorsX::colors(context);
    std::vector<BotonDeAlerta> botones{
        boton(QStringLiteral("Cancelar"), QStringLiteral("eliminar-cancelar"), QVariant(), c.textoSecundario),
        boton(QStringLiteral("Eliminar para mí"), QStringLiteral("eliminar-para-mi"), QStringLiteral("me"), c.texto)};
    // Without paraTodos the list stays at two buttons, and the text below says that the others
    // keep seeing the message.
    if (paraTodos)
        botones.push_back(boton(QStringLiteral("Eliminar para todos"), QStringLiteral("eliminar-para-todos"),
                                QStringLiteral("all"), c.peligro));
    const QString texto = paraTodos ? QStringLiteral("Podés eliminarlo solo para vos, o para todos los del chat.")
                                    : QStringLiteral("Se elimina solo para vos. Los demás lo van a seguir viendo.");
    auto pregunta = alerta(context, QStringLiteral("dialogo-eliminar-mensaje"), QStringLiteral("¿Eliminar el mensaje?"),
                           texto, std::move(botones));
    const QVariant valor = co_await pregunta;
    // "Cancelar" carries QVariant() and a dismissal gives an invalid value too, so both end here;
    // the other buttons return "me" or "all" unchanged.
    if (!valor.isValid() || valor.toString().isEmpty()) co_return std::nullopt;
    co_return valor.toString();
}

QCoro::Task<QString> preguntarSiEliminarLaTarea(QWidget* context, QString tituloDeLaTarea) {
    const TolvanColors c = TolvanColorsX::colors(context);
    // An empty title is replaced so that the question never shows an empty pair of quotes.
    const QString titulo = tituloDeLaTarea.isEmpty() ? QStringLiteral("esta tarea") : tituloDeLaTarea;
    std::vector<BotonDeAlerta> botones{
        boton(QStringLiteral("Solo el mensaje"), QStringLiteral("eliminar-solo-mensaje"), QStringLiteral("mensaje"),
              c.texto),
        boton(QStringLiteral("Mensaje y tarea"), QStringLiteral("eliminar-mensaje-y-tarea"), QStringLiteral("ambos"),
              c.peligro)};
    auto pregunta =
        alerta(context, QStringLiteral("dialogo-eliminar-tarea"), QStringLiteral("¿Eliminar también la tarea?"),
               QStringLiteral("Este mensaje tiene la tarea \"%1\" asociada.").arg(titulo), std::move(botones));
    const QVariant valor = co_await pregunta;
    // Only an exact "ambos" includes the task. A dismissal converts to an empty string and falls
    // to "mensaje", the choice that deletes less.
    co_return valor.toString() == QLatin1String("ambos") ? QStringLiteral("ambos") : QStringLiteral("mensaje");
}

QCoro::Task<bool> _confirmarDescartarNoEnviados(QWidget* context, int n) {
    const TolvanColors c = TolvanColorsX::colors(context);
    // Only 1 takes the singular wording; n = 3 gives "¿Eliminar 3 mensajes?".
    const QString titulo =
        n == 1 ? QStringLiteral("¿Eliminar el mensaje?") : QStringLiteral("¿Eliminar %1 mensajes?").arg(n);
    const QString texto = n == 1 ? QStringLiteral("No se envió: se borra solo de este dispositivo.")
                                 : QStringLiteral("No se enviaron: se borran solo de este dispositivo.");
    std::vector<BotonDeAlerta> botones{
        boton(QStringLiteral("Cancelar"), QStringLiteral("descartar-cancelar"), false, c.textoSecundario),
        boton(QStringLiteral("Eliminar"), QStringLiteral("descartar-eliminar"), true, c.peligro)};
    auto pregunta = alerta(context, QStringLiteral("dialogo-descartar"), titulo, texto, std::move(botones));
    const QVariant valor = co_await pregunta;
    // The false of "Cancelar" and the invalid value of a dismissal both convert to false, so no
    // separate validity test is needed.
    co_return valor.toBool();
}

QCoro::Task<std::optional<QString>> pedirTextoEditado(QWidget* context, QString texto) {
    CapaModal::Opciones o;
    o.clave = QStringLiteral("dialogo-editar-mensaje");
    o.ancho = 440;
    // Runs with the layer's card as parent, so the whole content belongs to the card and the raw
    // pointers below live as long as it does.
    auto constructor = [texto](QWidget* tarjeta) -> QWidget* {
        auto* cuerpo = new QWidget(tarjeta);
        auto* v = new QVBoxLayout(cuerpo);
        v->setContentsMargins(24, 20, 24, 12);
        v->setSpacing(12);
        auto* titulo = new QLabel(QStringLiteral("Editar mensaje"), cuerpo);
        QFont f = titulo->font();
        f.setPixelSize(20);
        f.setWeight(QFont::Bold);
        titulo->setFont(f);
        v->addWidget(titulo);
        auto* campo = new QPlainTextEdit(texto, cuerpo);
        campo->setObjectName(QStringLiteral("editar-mensaje-campo"));
        campo->setAccessibleName(QStringLiteral("Texto del mensaje"));
        campo->setMinimumHeight(96);
        v->addWidget(campo);
        const TolvanColors c = TolvanColorsX::colors(tarjeta);
        auto* fila = new QHBoxLayout;
        fila->addStretch(1);
        auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), cuerpo);
        cancelar->setObjectName(QStringLiteral("editar-cancelar"));
        cancelar->setProperty("estilo", QStringLiteral("texto"));
        colorearBoton(cancelar, c.textoSecundario, false);
        auto* guardar = new QPushButton(QStringLiteral("Guardar"), cuerpo);
        guardar->setObjectName(QStringLiteral("editar-guardar"));
        guardar->setProperty("estilo", QStringLiteral("texto"));
        colorearBoton(guardar, c.acento, false);
        fila->addWidget(cancelar);
        fila->addWidget(guardar);
        v->addLayout(fila);
        // With cuerpo as the context object the connection ends when cuerpo is destroyed, so the
        // captured pointer is not used after that. Closing without a value leads to the nullopt
        // below.
        QObject::connect(cancelar, &QPushButton::clicked, cuerpo, [cuerpo] {
            if (CapaModal* capa = CapaModal::de(cuerpo)) capa->cerrar();
        });
        // The returned task is dropped on purpose: a QCoro task starts at once and keeps running
        // without its handle. The pointers become QPointers in its parameters, which covers a
        // dialog closed in the meantime.
        QObject::connect(guardar, &QPushButton::clicked, cuerpo, [cuerpo, campo] { guardarEdicion(cuerpo, campo); });
        campo->setFocus();
        // A new text edit starts with its cursor before the text; moving it lets the user continue
        // from the end of the message.
        campo->moveCursor(QTextCursor::End);
        return cuerpo;
    };
    CapaModal* capa = CapaModal::abrir(context, std::move(o), constructor);
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    if (!valor.isValid()) co_return std::nullopt;
    co_return valor.toString();
}

}  // namespace tolvan
