/*
 * Drives two flows, blocking or unblocking a person and reporting a message: ask in a modal layer,
 * await the operation, tell the outcome in a toast. Operations return an optional text, empty on
 * success and otherwise the error to show. The coroutines watch the context widget through a
 * QPointer because it can vanish during any wait, while OperacionesDeBloqueo is held by reference
 * and must live until they end. The report form writes each change into a shared EstadoDeDenuncia,
 * which the coroutine reads once the layer has closed.
 */
#include "core/ui/dialogos/bloqueo_y_denuncia.h"

#include "core/ui/dialogos/contenido_de_alerta.h"
#include "core/ui/dialogos/preguntar_si_descartar.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

#include <array>
#include <memory>

namespace tolvan {

namespace {

// Counted in QString units (UTF-16), so a character outside the basic plane, such as many emojis,
// takes two.
constexpr int kMaximoDeDetalle = 500;

// valor is what gets sent with the report and also forms the radio button's object name; rotulo is
// only the visible text.
struct Motivo {
    const char* valor;
    const char* rotulo;
};
constexpr std::array<Motivo, 4> kMotivos = {{{"spam", "Spam o publicidad"},
                                             {"acoso", "Acoso o insultos"},
                                             {"inapropiado", "Contenido inapropiado"},
                                             {"otro", "Otro motivo"}}};

// Shows a toast while the context still lives.
void _avisar(const QPointer<QWidget>& context, const QString& texto, bool error = false) {
    if (!context) return;
    OpcionesDeToast opciones;
    opciones.error = error;
    if (error) opciones.duracion = 6000;
    Toaster::of(context).mostrar(texto, opciones);
}

// Reads a field as text whether it came as a string or an integer: 42 gives "42". A missing key,
// null, a fraction, a boolean or a nested value gives nullopt, as does a mapa that is not an
// object.
std::optional<QString> textoDe(const Json& mapa, const char* clave) {
    if (!mapa.is_object()) return std::nullopt;
    const auto it = mapa.find(clave);
    if (it == mapa.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    if (it->is_number_integer()) return QString::number(it->get<int64_t>());
    return std::nullopt;
}

// What the report dialog holds while it is open; read after it closed.
struct EstadoDeDenuncia {
    // Has to match a valor in kMotivos; otherwise no radio would start checked and this value
    // would still be sent.
    QString motivo = QStringLiteral("spam");
    bool bloquearTambien = false;
    QString detalles;
};

// Long: one straight build of the report form, top to bottom in the order it shows.
QWidget* contenidoDeDenuncia(QWidget* tarjeta, const QString& nombre, bool ofrecerBloqueo,
                             const std::shared_ptr<EstadoDeDenuncia>& estado) {
    const TolvanColors c = TolvanColorsX::colors(tarjeta);
    auto* cuerpo = new QWidget(tarjeta);
    auto* v = new QVBoxLayout(cuerpo);
    v->setContentsMargins(24, 24, 24, 16);
    v->setSpacing(10);
    auto* titulo = new QLabel(QStringLiteral("Denunciar mensaje"), cuerpo);
    titulo->setFont(AppTheme::fuente(EstiloDeTexto::titleLarge, titulo->font()));
    v->addWidget(titulo);
    auto* explicacion = new QLabel(QStringLiteral("La denuncia le llega al equipo que administra Tolvan, que la "
                                                  "revisa. ") +
                                       nombre + QStringLiteral(" no se entera de quién la hizo."),
                                   cuerpo);
    explicacion->setObjectName(QStringLiteral("denuncia-explicacion"));
    explicacion->setProperty("estilo", QStringLiteral("secundario"));
    QFont chica = explicacion->font();
    chica.setPixelSize(13);
    explicacion->setFont(chica);
    explicacion->setWordWrap(true);
    v->addWidget(explicacion);

    // Radio marks drawn from the palette, so they show in every theme.
    const QString marcas =
        QStringLiteral(
            "QRadioButton { spacing: 10px; }"
            "QRadioButton::indicator { width: 14px; height: 14px; border-radius: 9px;"
            " border: 2px solid %1; background: transparent; }"
            "QRadioButton::indicator:checked { border: 2px solid %2; background: qradialgradient(cx:0.5,"
            " cy:0.5, radius:0.5, fx:0.5, fy:0.5, stop:0 %2, stop:0.55 %2, stop:0.6 transparent); }")
            .arg(c.textoSecundario.name(), c.acento.name());
    // Makes the radios exclusive; it is a child of cuerpo and goes away with the form.
    auto* grupo = new QButtonGroup(cuerpo);
    for (const Motivo& m : kMotivos) {
        auto* radio = new QRadioButton(QString::fromUtf8(m.rotulo), cuerpo);
        const QString valor = QString::fromUtf8(m.valor);
        radio->setObjectName(QStringLiteral("motivo-") + valor);
        radio->setAccessibleName(radio->text());
        radio->setMinimumHeight(32);
        radio->setStyleSheet(marcas);
        radio->setChecked(valor == estado->motivo);
        grupo->addButton(radio);
        // A change of choice fires toggled twice, false on the old radio and true on the new one.
        // Only the true one writes, so the result does not depend on their order.
        QObject::connect(radio, &QRadioButton::toggled, cuerpo, [estado, valor](bool activo) {
            if (activo) estado->motivo = valor;
        });
        v->addWidget(radio);
        // Takes back part of the layout's spacing of 10. The last row keeps it in full, which sets
        // the choices apart from the text field. Comparing addresses works because the loop
        // iterates by reference.
        if (&m != &kMotivos.back()) v->addSpacing(-6);  // the rows of one choice sit close
    }

    auto* detalle = new QPlainTextEdit(cuerpo);
    detalle->setObjectName(QStringLiteral("detalle-denuncia"));
    detalle->setAccessibleName(QStringLiteral("Detalles"));
    detalle->setPlaceholderText(QStringLiteral("Contanos algo más (opcional)"));
    detalle->setTabChangesFocus(true);
    // The field grows from one to three text lines plus 16 px: with a line spacing of 17 that is
    // 33 to 67 px.
    const int linea = detalle->fontMetrics().lineSpacing();
    detalle->setMinimumHeight(linea + 16);
    detalle->setMaximumHeight(3 * linea + 16);
    // Enforces the limit by cutting the end of the text. Pasting 620 units leaves 500;
    // setPlainText then fires this handler again, but the nested run finds 500, stores it and
    // stops. Resetting the text moves the cursor to the start, hence the move to the end.
    QObject::connect(detalle, &QPlainTextEdit::textChanged, detalle, [detalle, estado] {
        QString texto = detalle->toPlainText();
        if (texto.size() > kMaximoDeDetalle) {
            texto.truncate(kMaximoDeDetalle);
            detalle->setPlainText(texto);
            detalle->moveCursor(QTextCursor::End);
        }
        estado->detalles = texto;
    });
    v->addWidget(detalle);

    // Without the box, bloquearTambien keeps its default of false.
    if (ofrecerBloqueo) {
        auto* bloquear = new QCheckBox(QStringLiteral("Bloquear también a ") + nombre, cuerpo);
        bloquear->setObjectName(QStringLiteral("bloquear-tambien"));
        bloquear->setAccessibleName(bloquear->text());
        bloquear->setMinimumHeight(36);
        QObject::connect(bloquear, &QCheckBox::toggled, cuerpo, [estado](bool si) { estado->bloquearTambien = si; });
        v->addWidget(bloquear);
    }

    auto* fila = new QHBoxLayout;
    fila->addStretch();
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), cuerpo);
    cancelar->setObjectName(QStringLiteral("cancelar-denuncia"));
    cancelar->setProperty("estilo", QStringLiteral("texto"));
    colorearBoton(cancelar, c.textoSecundario, false);
    auto* enviar = new QPushButton(QStringLiteral("Denunciar"), cuerpo);
    enviar->setObjectName(QStringLiteral("enviar-denuncia"));
    enviar->setProperty("estilo", QStringLiteral("texto"));
    colorearBoton(enviar, c.peligro, false);
    for (QPushButton* b : {cancelar, enviar}) {
        b->setMinimumHeight(44);
        b->setAccessibleName(b->text());
        fila->addWidget(b);
    }
    // The buttons only close the layer with false or true, the result that mostrarDenunciarMensaje
    // awaits. The form's contents travel through estado instead.
    QObject::connect(cancelar, &QPushButton::clicked, cuerpo, [cuerpo] {
        if (CapaModal* capa = CapaModal::de(cuerpo)) capa->cerrar(false);
    });
    QObject::connect(enviar, &QPushButton::clicked, cuerpo, [cuerpo] {
        if (CapaModal* capa = CapaModal::de(cuerpo)) capa->cerrar(true);
    });
    v->addLayout(fila);
    return cuerpo;
}

// A missing or blank name becomes a neutral phrase that fits the sentences built around it. Any
// other name is returned as it is, surrounding spaces included.
QString nombreDelRemitente(const std::optional<QString>& nombre) {
    if (nombre && !nombre->trimmed().isEmpty()) return *nombre;
    return QStringLiteral("esta persona");
}

}  // namespace

// The present state picks the direction: a blocked user is unblocked at once, anyone else is
// blocked only after a confirmation. The strings are taken by value so that they survive the
// waits.
QCoro::Task<void> alternarBloqueo(QWidget* context, OperacionesDeBloqueo& operaciones, QString nombre, QString userId) {
    QPointer<QWidget> vista(context);
    if (operaciones.estaBloqueado(userId)) {
        auto pedido = operaciones.desbloquear(userId);
        const std::optional<QString> error = co_await pedido;
        if (error)
            _avisar(vista, *error, true);
        else
            _avisar(vista, QStringLiteral("Desbloqueaste a ") + nombre + u'.');
        co_return;
    }
    auto pregunta = confirmarAccion(context, QStringLiteral("Bloquear"),
                                    QStringLiteral("No va a poder escribirte por chat directo, y en los grupos dejás "
                                                   "de ver sus mensajes. No le avisamos. Podés desbloquear cuando "
                                                   "quieras."),
                                    QStringLiteral("¿Bloquear a ") + nombre + u'?');
    const bool confirmado = co_await pregunta;
    // If the view vanished while the question was open, nobody is blocked, even after a yes. Once
    // an operation has started, a lost view only costs the toast.
    if (!confirmado || !vista) co_return;
    auto pedido = operaciones.bloquear(userId);
    const std::optional<QString> error = co_await pedido;
    if (error)
        _avisar(vista, *error, true);
    else
        _avisar(vista, QStringLiteral("Bloqueaste a ") + nombre + u'.');
}

// Adapter for a raw JSON message. It is not a coroutine itself: the needed fields are copied out
// and moved into the other overload, whose task it returns.
QCoro::Task<void> mostrarDenunciarMensaje(QWidget* context, OperacionesDeBloqueo& operaciones, Json mensaje) {
    MensajeADenunciar datos{textoDe(mensaje, "id"), textoDe(mensaje, "senderId"), textoDe(mensaje, "sender")};
    return mostrarDenunciarMensaje(context, operaciones, std::move(datos));
}

QCoro::Task<void> mostrarDenunciarMensaje(QWidget* context, OperacionesDeBloqueo& operaciones,
                                          MensajeADenunciar mensaje) {
    const std::optional<QString> id = mensaje.id;
    // Without an id there is nothing to report, so it ends before opening the dialog and shows no
    // message.
    if (!id) co_return;
    const std::optional<QString> senderId = mensaje.senderId;
    const QString nombre = nombreDelRemitente(mensaje.sender);
    // Blocking is offered only when the sender is known and not already blocked.
    const bool ofrecerBloqueo = senderId.has_value() && !operaciones.estaBloqueado(senderId);
    QPointer<QWidget> vista(context);

    // Shared with the form's signal handlers, so the answers remain readable here after the
    // dialog's widgets are gone.
    auto estado = std::make_shared<EstadoDeDenuncia>();
    CapaModal::Opciones o;
    o.clave = QStringLiteral("dialogo-denunciar");
    o.ancho = 420;
    auto constructor = [nombre, ofrecerBloqueo, estado](QWidget* tarjeta) {
        return contenidoDeDenuncia(tarjeta, nombre, ofrecerBloqueo, estado);
    };
    CapaModal* capa = CapaModal::abrir(context, std::move(o), constructor);
    auto espera = capa->resultado();
    const QVariant resultado = co_await espera;
    // An invalid QVariant, meaning no answer was given, counts as cancelling.
    const bool confirmado = resultado.isValid() && resultado.toBool();
    if (!confirmado || !vista) co_return;

    // The report goes first and the block second, as two separate operations. If the block fails,
    // the report has already been sent and the toast shows only the block's error.
    auto denuncia = operaciones.denunciarMensaje(*id, estado->motivo, estado->detalles);
    const std::optional<QString> error = co_await denuncia;
    if (error) {
        // The sender is not blocked when the report failed, even when it was asked for.
        _avisar(vista, *error, true);
        co_return;
    }
    // ofrecerBloqueo also guarantees that senderId has a value, which the dereference below relies
    // on.
    if (estado->bloquearTambien && ofrecerBloqueo) {
        auto bloqueo = operaciones.bloquear(*senderId);
        const std::optional<QString> errorDeBloqueo = co_await bloqueo;
        if (errorDeBloqueo)
            _avisar(vista, *errorDeBloqueo, true);
        else
            _avisar(vista, QStringLiteral("Gracias. Enviamos la denuncia y bloqueaste a ") + nombre + u'.');
        co_return;
    }
    _avisar(vista, QStringLiteral("Gracias. El equipo va a revisar la denuncia."));
}

}  // namespace tolvan
