/*
 * Holds the form's state (text, attachments, send in progress, upload fraction, error) and mirrors
 * it into the widgets. Changes to that state end in `actualizar`, which derives visibility, labels
 * and enabled buttons from it, while `rehacerAdjuntos` also rebuilds the chips. `registrar` takes
 * a copy of the text and attachments, awaits the destination and, on success, removes just that
 * copy through `quitarLoEnviado`. Picked and pasted files both enter through `sumar`, which keeps
 * the attachment limit. The coroutines touch members after an await only once a `QPointer` shows
 * that the form still exists.
 */
#include "features/workspace/presentation/widgets/seguimiento/registrar_trabajo.h"

#include "core/log.h"
#include "core/media/tipos_de_archivo.h"
#include "core/ui/controles/boton_de_contorno.h"
#include "core/ui/deferred/indicador_de_carga.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/portapapeles/portapapeles.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/opciones_de_hito.h"
#include "features/workspace/presentation/widgets/seguimiento/adjunto_pendiente.h"

#include <QDateTime>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tolvan {
namespace {

// `_BotonChico`: an outlined pill at least 40 px high with an 18 px icon and the label.
QPushButton* botonChico(NombreDeIcono nombre, const QString& texto, const char* clave, QWidget* parent) {
    auto* b = new BotonDeContorno(nombre, texto, 40, parent);
    b->setObjectName(QString::fromLatin1(clave));
    return b;
}

}  // namespace

// The empty result at 3700 or less doubles as the signal for `actualizar` to hide the label.
QString RegistrarTrabajo::textoDelContador(int largo) {
    if (largo <= kContadorDesde) return {};
    return QString::number(largo) + QStringLiteral(" / ") + QString::number(kMaximoDeCaracteres);
}

// The first match wins, and a name that none of the three checks accepts becomes "archivo".
// `elegir` uses this only for "Archivo"; picks from "Imagen" are "foto" whatever their name.
QString RegistrarTrabajo::tipoDeArchivo(const QString& nombre) {
    if (esFotoVisible(nombre)) return QStringLiteral("foto");
    if (esVideoPorNombre(nombre)) return QStringLiteral("video");
    if (esAudioReproducible(nombre)) return QStringLiteral("audio");
    return QStringLiteral("archivo");
}

// `construir` must come first, since `actualizar` dereferences the widgets it creates.
RegistrarTrabajo::RegistrarTrabajo(DestinoDelRegistro& destino, ElegidorDeAdjuntos* elegidor, QWidget* parent)
    : QWidget(parent), destino_(destino), elegidor_(elegidor) {
    setObjectName(QStringLiteral("registrar-trabajo"));
    construir();
    actualizar();
}

// Long: one straight build of the entry form: title, text, counter, attachments, progress and
// buttons, top to bottom in the order it shows.
void RegistrarTrabajo::construir() {
    // The colours are read once, here: the style sheets below keep these values for the life of
    // the form.
    const TolvanColors c = TolvanColorsX::colors(parentWidget());
    // A QWidget subclass does not paint the border of its style sheet without this attribute. The
    // selector by object name keeps that border off the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#registrar-trabajo { border: 1px solid %1; border-radius: 14px; }")
                      .arg(c.divisor.name(QColor::HexArgb)));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(16, 16, 16, 16);
    columna->setSpacing(12);

    auto* titulo = new QHBoxLayout;
    titulo->setSpacing(8);
    auto* lapiz = new QLabel(this);
    lapiz->setPixmap(icono("edit", RanuraDeColor::acento, this).pixmap(18, 18));
    titulo->addWidget(lapiz);
    auto* textoDelTitulo = new QLabel(QStringLiteral("Registrar trabajo"), this);
    QFont ft = textoDelTitulo->font();
    ft.setPixelSize(15);
    ft.setWeight(QFont::DemiBold);
    textoDelTitulo->setFont(ft);
    // With the width ignored, a long title cannot force a minimum width on the form; the stretch
    // gives it whatever is left.
    textoDelTitulo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titulo->addWidget(textoDelTitulo, 1);
    columna->addLayout(titulo);

    campo_ = new QPlainTextEdit(this);
    campo_->setObjectName(QStringLiteral("registrar-texto"));
    campo_->setAccessibleName(QStringLiteral("Registrar trabajo"));
    campo_->setPlaceholderText(QStringLiteral("Contá qué hiciste: lo que probaste, lo que encontraste, lo que falta…"));
    campo_->setTabChangesFocus(true);
    // The field grows between three and ten lines of its font, plus 16 px: a line spacing of 20
    // gives 76 to 216 px.
    const int linea = campo_->fontMetrics().lineSpacing();
    campo_->setMinimumHeight(3 * linea + 16);
    campo_->setMaximumHeight(10 * linea + 16);
    // The filter sees the keys before the field does, so Ctrl+Enter can send instead of reaching
    // the editor.
    campo_->installEventFilter(this);
    connect(campo_, &QPlainTextEdit::textChanged, this, &RegistrarTrabajo::alCambiarTexto);
    columna->addWidget(campo_);
    contador_ = new QLabel(this);
    contador_->setObjectName(QStringLiteral("registrar-contador"));
    contador_->setAlignment(Qt::AlignRight);
    columna->addWidget(contador_);

    filaDeAdjuntos_ = new QWidget(this);
    disposicionDeAdjuntos_ = new DisposicionQueSeParte(8, 8, filaDeAdjuntos_);
    columna->addWidget(filaDeAdjuntos_);

    barra_ = new QProgressBar(this);
    barra_->setObjectName(QStringLiteral("registrar-progreso"));
    barra_->setTextVisible(false);
    barra_->setFixedHeight(3);
    columna->addWidget(barra_);

    caja_ = new QWidget(this);
    caja_->setObjectName(QStringLiteral("registrar-error"));
    caja_->setAttribute(Qt::WA_StyledBackground);
    QColor tinte = c.peligro;
    tinte.setAlphaF(0.12f);
    // The ARGB form of the name carries the 12 % opacity; the default form would drop it and give
    // a solid box.
    caja_->setStyleSheet(
        QStringLiteral("#registrar-error { background: %1; border-radius: 10px; }").arg(tinte.name(QColor::HexArgb)));
    auto* filaDeError = new QHBoxLayout(caja_);
    filaDeError->setContentsMargins(10, 6, 6, 6);
    auto* iconoDeError = new QLabel(caja_);
    iconoDeError->setPixmap(icono("error_outline", RanuraDeColor::peligro, this).pixmap(18, 18));
    filaDeError->addWidget(iconoDeError);
    textoDeError_ = new QLabel(caja_);
    textoDeError_->setWordWrap(true);
    filaDeError->addWidget(textoDeError_, 1);
    reintentar_ = new QPushButton(QStringLiteral("Reintentar"), caja_);
    reintentar_->setObjectName(QStringLiteral("registrar-reintentar"));
    reintentar_->setFlat(true);
    // A retry is an ordinary send: it takes what the form holds at that moment, including edits
    // made since the failure.
    connect(reintentar_, &QPushButton::clicked, this, [this] { registrar(); });
    filaDeError->addWidget(reintentar_);
    columna->addWidget(caja_);

    imagen_ = botonChico("image", QStringLiteral("Imagen"), "registrar-imagen", this);
    archivo_ = botonChico("attach_file", QStringLiteral("Archivo"), "registrar-archivo", this);
    connect(imagen_, &QPushButton::clicked, this, [this] { elegir(true); });
    connect(archivo_, &QPushButton::clicked, this, [this] { elegir(false); });
    pista_ = new QLabel(QStringLiteral("Ctrl+Enter para registrar"), this);
    pista_->setObjectName(QStringLiteral("registrar-pista"));
    // Only shown on one line with the button: its length must not keep the form that wide.
    pista_->setMinimumWidth(1);
    boton_ = new QPushButton(this);
    boton_->setObjectName(QStringLiteral("registrar-trabajo-boton"));
    boton_->setMinimumHeight(40);
    boton_->setDefault(true);
    boton_->setCursor(Qt::PointingHandCursor);
    // The spinner sits in a layout inside the button, over its left end, while the button paints
    // its own text. That is why `actualizar` puts blanks before the label during a send.
    auto* dentro = new QHBoxLayout(boton_);
    dentro->setContentsMargins(12, 0, 12, 0);
    girador_ = new IndicadorDeCarga(boton_, Clock::system(), 16);
    girador_->setColor(c.sobreAcento);
    dentro->addWidget(girador_);
    dentro->addStretch();
    boton_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: "
                                         "%2; border: none; border-radius: 20px; "
                                         "padding: 0 18px; font-weight: 600; } "
                                         "QPushButton:disabled { background: %3; "
                                         "color: %4; }")
                              .arg(c.acento.name(), c.sobreAcento.name(), c.divisor.name(), c.textoSecundario.name()));
    connect(boton_, &QPushButton::clicked, this, [this] { registrar(); });

    // The button starts in this row, in agreement with the initial `enUnaFila_ = true`;
    // `ponerFila` relies on that to know which row to take it from.
    filaDeAcciones_ = new QHBoxLayout;
    filaDeAcciones_->setSpacing(8);
    filaDeAcciones_->addWidget(imagen_);
    filaDeAcciones_->addWidget(archivo_);
    filaDeAcciones_->addStretch(1);
    filaDeAcciones_->addWidget(pista_);
    filaDeAcciones_->addWidget(boton_);
    columna->addLayout(filaDeAcciones_);
    filaDelBoton_ = new QHBoxLayout;
    filaDelBoton_->addStretch(1);
    columna->addLayout(filaDelBoton_);
}

QString RegistrarTrabajo::texto() const { return campo_->toPlainText(); }

// Text of blanks alone counts as nothing, and one attachment is enough without text.
bool RegistrarTrabajo::hayAlgo() const { return !texto().trimmed().isEmpty() || !adjuntos_.empty(); }

void RegistrarTrabajo::alCambiarTexto() {
    // `setPlainText` below emits `textChanged` synchronously and comes back in here; the flag
    // stops that nested call.
    if (recortando_) return;
    const QString t = texto();
    if (t.size() > kMaximoDeCaracteres) {
        recortando_ = true;
        QTextCursor cursor = campo_->textCursor();
        // `setPlainText` sends the cursor to the start, so its place is kept and put back, limited
        // to the new length. With 4005 characters and the cursor at 4003, the last five are cut
        // and the cursor lands at 4000.
        const int posicion = std::min<int>(cursor.position(), kMaximoDeCaracteres);
        campo_->setPlainText(t.left(kMaximoDeCaracteres));
        cursor = campo_->textCursor();
        cursor.setPosition(posicion);
        campo_->setTextCursor(cursor);
        recortando_ = false;
    }
    actualizar();
}

// Reads the state and writes only to widgets, never to the text field, so it cannot set off
// `alCambiarTexto` and may be called at any point after `construir`.
void RegistrarTrabajo::actualizar() {
    const QString cuenta = textoDelContador(static_cast<int>(texto().size()));
    contador_->setText(cuenta);
    contador_->setVisible(!cuenta.isEmpty());
    filaDeAdjuntos_->setVisible(!adjuntos_.empty());
    // An empty object name marks a chip that `rehacerAdjuntos` has retired and that awaits
    // deletion; it must not become removable again.
    for (auto* a : filaDeAdjuntos_->findChildren<AdjuntoPendiente*>())
        a->setQuitable(!enviando_ && !a->objectName().isEmpty());
    barra_->setVisible(enviando_ && !adjuntos_.empty());
    // The fraction is shown in thousandths: 0.4567 gives 457. Until the first report of a send
    // there is no value and the bar just runs.
    if (progreso_) {
        barra_->setRange(0, 1000);
        barra_->setValue(static_cast<int>(std::lround(*progreso_ * 1000)));
    } else {
        barra_->setRange(0, 0);  // running without a value
    }
    caja_->setVisible(error_.has_value());
    textoDeError_->setText(error_.value_or(QString()));
    // The error stays until the next send starts, so it can outlast the content; with nothing left
    // to send there is no retry to offer.
    reintentar_->setVisible(hayAlgo());
    reintentar_->setEnabled(!enviando_);
    imagen_->setEnabled(!enviando_);
    archivo_->setEnabled(!enviando_);
    const QString etiqueta = enviando_ ? QStringLiteral("Registrando…") : QStringLiteral("Registrar");
    boton_->setText(enviando_ ? QStringLiteral("      ") + etiqueta : etiqueta);
    boton_->setAccessibleName(etiqueta);
    boton_->setIcon(enviando_ ? QIcon() : icono("check", RanuraDeColor::sobreAcento, this));
    girador_->setVisible(enviando_);
    boton_->setEnabled(puedeRegistrar());
}

// Rebuilds every chip, because each one carries its position in `adjuntos_`: after removing index
// 0 of three, the other two must become 0 and 1.
void RegistrarTrabajo::rehacerAdjuntos() {
    // A chip may be the one whose remove button is being pressed: it goes once that press
    // is over, unnamed and out of the layout until then.
    for (auto* a : filaDeAdjuntos_->findChildren<AdjuntoPendiente*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Retired by an earlier call and already scheduled for deletion.
        if (a->objectName().isEmpty()) continue;
        disposicionDeAdjuntos_->removeWidget(a);
        a->setObjectName(QString());
        a->botonQuitar()->setObjectName(QString());
        a->hide();
        a->deleteLater();
    }
    for (size_t i = 0; i < adjuntos_.size(); ++i) {
        auto* a = new AdjuntoPendiente(adjuntos_[i], static_cast<int>(i), filaDeAdjuntos_);
        connect(a, &AdjuntoPendiente::quitarPedido, this, &RegistrarTrabajo::quitar);
        disposicionDeAdjuntos_->addWidget(a);
    }
    actualizar();
}

void RegistrarTrabajo::sumar(AdjuntosParaSubir nuevos) {
    // The inner `min` keeps the unsigned subtraction from wrapping. With 8 attachments held and 5
    // new ones, 2 are free: the first two enter and the message appears.
    const size_t libres = kMaximoDeAdjuntos - std::min<size_t>(kMaximoDeAdjuntos, adjuntos_.size());
    const size_t entran = std::min(libres, nuevos.size());
    adjuntos_.insert(adjuntos_.end(), nuevos.begin(), nuevos.begin() + static_cast<std::ptrdiff_t>(entran));
    if (entran < nuevos.size()) error_ = QStringLiteral("Hasta 10 adjuntos por entrada.");
    rehacerAdjuntos();
}

// Ignored during a send, so what is being uploaded stays on show, and for an index that is no
// longer in the list.
void RegistrarTrabajo::quitar(int indice) {
    if (enviando_ || indice < 0 || indice >= static_cast<int>(adjuntos_.size())) return;
    adjuntos_.erase(adjuntos_.begin() + indice);
    rehacerAdjuntos();
}

void RegistrarTrabajo::quitarLoEnviado(const QString& textoEnviado, const AdjuntosParaSubir& enviados) {
    // Attachments are matched by pointer, not by content: the same file picked again during the
    // send is another object and stays.
    std::erase_if(adjuntos_, [&](const std::shared_ptr<AdjuntoParaSubir>& a) {
        return std::find(enviados.begin(), enviados.end(), a) != enviados.end();
    });
    // The text sent leaves the field; what was typed after it stays. A text
    // changed in the middle during the send is kept whole: nothing typed is lost.
    const QString ahora = texto();
    // `textoEnviado` must be the untrimmed text, or this prefix would not match. If "Hola" was
    // sent and the field now holds "Hola", a line break and "sigo", then "sigo" remains; if
    // nothing was added, the field is emptied.
    if (ahora.startsWith(textoEnviado)) {
        QString resto = ahora.mid(textoEnviado.size());
        while (!resto.isEmpty() && resto.front().isSpace()) resto.remove(0, 1);
        if (resto != ahora) campo_->setPlainText(resto);
    }
    rehacerAdjuntos();
}

QCoro::Task<void> RegistrarTrabajo::registrar() {
    // The check and the flag are set before the first suspension, so a second trigger (button,
    // retry or Ctrl+Enter) finds `enviando_` true and leaves.
    if (!hayAlgo() || enviando_) co_return;
    enviando_ = true;
    error_.reset();
    progreso_.reset();
    actualizar();
    const QString textoEnviado = texto();
    // The vector is copied but its pointers are shared, which is what lets `quitarLoEnviado`
    // recognise these attachments later.
    const AdjuntosParaSubir enviados = adjuntos_;
    // The form can be deleted while the send is awaited. The progress callback and the code after
    // the await both check this pointer before they touch a member.
    QPointer<RegistrarTrabajo> yo(this);
    auto progreso = [yo](double f) {
        if (!yo) return;
        yo->progreso_ = std::clamp(f, 0.0, 1.0);
        yo->actualizar();
    };
    std::exception_ptr falla;
    try {
        auto envio = destino_.alRegistrar(textoEnviado.trimmed(), enviados, progreso);
        co_await envio;
    } catch (...) {
        falla = std::current_exception();
    }
    // Logged before the check on the form, so a failure leaves a trace even when nobody is there
    // to see the box.
    if (falla) logLine("trabajo", QStringLiteral("no se pudo registrar: ") + descripcionDeFalla(falla));
    if (!yo) co_return;
    if (falla) {
        // Text and attachments are left untouched, ready for a retry.
        error_ = mensajeDeFallaAlRegistrar(falla);
    } else {
        quitarLoEnviado(textoEnviado, enviados);
    }
    // Cleared only after the sent content is out, so no new send can start with it still in the
    // form.
    enviando_ = false;
    progreso_.reset();
    actualizar();
}

QCoro::Task<void> RegistrarTrabajo::pegarImagen() {
    QPointer<RegistrarTrabajo> yo(this);
    auto lectura = leerImagenDelPortapapeles();
    const std::optional<ImagenPegada> imagen = co_await lectura;
    // With no image there is nothing to add. A send under way does not prevent the paste: the
    // image joins the form and waits for the next send.
    if (!yo || !imagen) co_return;
    auto a = std::make_shared<AdjuntoParaSubir>();
    a->bytes = imagen->bytes;
    // The clock in milliseconds gives the pasted image a name, as the clipboard supplies only
    // bytes and a format.
    a->nombre = QStringLiteral("imagen_") + QString::number(QDateTime::currentMSecsSinceEpoch()) + QLatin1Char('.') +
                imagen->formato;
    a->tipo = QStringLiteral("foto");
    sumar({a});
}

QCoro::Task<void> RegistrarTrabajo::elegir(bool soloImagenes) {
    if (!elegidor_ || enviando_) co_return;
    QPointer<RegistrarTrabajo> yo(this);
    std::vector<ElegidorDeAdjuntos::Elegido> elegidos;
    try {
        auto pedido = elegidor_->elegir(soloImagenes);
        elegidos = co_await pedido;
    } catch (const std::exception& e) {
        logLine("trabajo", QStringLiteral("no se pudo elegir el archivo: ") + QString::fromUtf8(e.what()));
        // A picker failure is only logged; the form stays as it was.
        co_return;
    }
    if (!yo) co_return;
    AdjuntosParaSubir nuevos;
    for (auto& e : elegidos) {
        QByteArray bytes = std::move(e.bytes);
        // Bytes handed over by the picker take precedence; the path is read only when there are
        // none.
        if (bytes.isEmpty() && e.ruta) {
            QFile archivo(*e.ruta);
            if (archivo.open(QIODevice::ReadOnly)) {
                bytes = archivo.readAll();
            } else {
                logLine("trabajo", QStringLiteral("no se pudo elegir el archivo: ") + archivo.errorString());
            }
        }
        // An empty or unreadable file is skipped and the rest of the selection goes on.
        if (bytes.isEmpty()) continue;
        auto a = std::make_shared<AdjuntoParaSubir>();
        a->bytes = std::move(bytes);
        a->nombre = e.nombre;
        a->tipo = soloImagenes ? QStringLiteral("foto") : tipoDeArchivo(e.nombre);
        nuevos.push_back(std::move(a));
    }
    // The whole selection goes in at once, so the limit is applied to it as a group and the chips
    // are rebuilt a single time.
    if (!nuevos.empty()) sumar(std::move(nuevos));
}

bool RegistrarTrabajo::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == campo_ && evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        const bool control = tecla->modifiers().testAnyFlags(Qt::ControlModifier | Qt::MetaModifier);
        // Key repeats are left to the field, so holding the keys down does not send or attach over
        // and over.
        if (!tecla->isAutoRepeat() && control) {
            if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
                registrar();
                // Consumed, so the field does not insert a line break.
                return true;
            }
            // Not consumed: the field still does its own paste, which covers text, while this one
            // adds an image if there is one.
            if (tecla->key() == Qt::Key_V) pegarImagen();
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

void RegistrarTrabajo::ponerFila(bool enUnaFila) {
    // Runs on every resize; without this check the button would be taken from a row it is not in.
    if (enUnaFila == enUnaFila_) return;
    enUnaFila_ = enUnaFila;
    if (enUnaFila) {
        filaDelBoton_->removeWidget(boton_);
        filaDeAcciones_->addWidget(boton_);
    } else {
        filaDeAcciones_->removeWidget(boton_);
        filaDelBoton_->addWidget(boton_);
    }
    pista_->setVisible(enUnaFila);
}

void RegistrarTrabajo::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // At 520 px the button shares the row with the others; at 519 it drops to the row below and
    // the shortcut hint hides.
    ponerFila(width() >= kAnchoEnUnaFila);
}

}  // namespace tolvan
