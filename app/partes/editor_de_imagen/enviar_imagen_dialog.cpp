/*
 * Covers its window with a photo, a caption box and buttons, and emits one result when it closes:
 * the picture to send, or nothing. Two byte arrays carry the picture: bytes_ is what would be
 * sent, base_ is what the crop editor works from, so a crop can be redone from uncut pixels until
 * marks are baked into both. Opening an editor may first measure the picture in a coroutine, and
 * the editor's result starts another that renders. ocupado_, recorte_ and marcas_ keep these steps
 * from overlapping; mostrarEstado() has to follow a change to them so that the controls match.
 */
#include "partes/editor_de_imagen/enviar_imagen_dialog.h"

#include "core/ui/iconos/icono.h"

#include "core/log.h"
#include "partes/editor_de_imagen/anotar_imagen_view.h"
#include "partes/editor_de_imagen/recortar_imagen_view.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QToolButton>

#include <stdexcept>
#include <string>

namespace tolvan {
namespace {

QToolButton* botonBlanco(QWidget* parent, NombreDeIcono icono, const QString& ayuda, const char* clave) {
    auto* b = new QToolButton(parent);
    b->setIcon(tolvan::icono(icono, QColor(Qt::white)));
    b->setIconSize(QSize(22, 22));
    b->setToolTip(ayuda);
    b->setAccessibleName(ayuda);
    b->setObjectName(QString::fromLatin1(clave));
    b->setFixedSize(44, 44);
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(
        QStringLiteral("QToolButton { background: rgba(255,255,255,20); color: white; border: none;"
                       " border-radius: 22px; font-size: 20px; }"
                       "QToolButton:disabled { color: rgba(255,255,255,77); }"));
    return b;
}

}  // namespace

// armar() has to run before the caption is set, because pie_ is null until then and the text
// change lays out the children. The earlier setGeometry() does not reach them: Qt holds back the
// resize event of a hidden widget until it is shown.
EnviarImagenDialog::EnviarImagenDialog(QByteArray bytes, QString textoInicial, QWidget* ventana)
    : QWidget(ventana), bytes_(bytes), base_(bytes), vista_(QImage::fromData(bytes)) {
    setObjectName(QStringLiteral("enviar-imagen"));
    if (ventana) {
        setGeometry(ventana->rect());
        ventana->installEventFilter(this);
    }
    armar();
    pie_->setPlainText(textoInicial);
    mostrarEstado();
}

EnviarImagenDialog::~EnviarImagenDialog() = default;

RecortarImagenView* EnviarImagenDialog::recorte() const { return recorte_; }
AnotarImagenView* EnviarImagenDialog::marcas() const { return marcas_; }

void EnviarImagenDialog::armar() {
    cerrar_ = botonBlanco(this, "close", QStringLiteral("Cancelar"), "enviar-imagen-cerrar");
    connect(cerrar_, &QToolButton::clicked, this, [this] { cerrarCon(std::nullopt); });
    marcar_ = botonBlanco(this, "edit", QStringLiteral("Dibujar y marcar"), "enviar-imagen-marcar");
    connect(marcar_, &QToolButton::clicked, this, &EnviarImagenDialog::_abrirMarcas);
    recortar_ = botonBlanco(this, "crop", QStringLiteral("Recortar y girar"), "enviar-imagen-recortar");
    connect(recortar_, &QToolButton::clicked, this, &EnviarImagenDialog::_abrirRecorte);
    errorVista_ = new QLabel(this);
    errorVista_->setObjectName(QStringLiteral("enviar-imagen-error"));
    errorVista_->setAlignment(Qt::AlignCenter);
    errorVista_->setStyleSheet(QStringLiteral("color: rgba(255,255,255,204); background: transparent;"));
    pie_ = new QPlainTextEdit(this);
    pie_->setObjectName(QStringLiteral("enviar-imagen-pie"));
    pie_->setPlaceholderText(QStringLiteral("Agregá un comentario"));
    pie_->installEventFilter(this);
    const QString acento = palette().color(QPalette::Highlight).name();
    pie_->setStyleSheet(
        QStringLiteral("QPlainTextEdit { color: white; font-size: 15px; background: rgba(255,255,255,26);"
                       " border: 1px solid rgba(255,255,255,46); border-radius: 24px;"
                       " padding: 8px 14px; }"
                       "QPlainTextEdit:focus { border-color: %1; }")
            .arg(acento));
    // Typing can change the caption's height, so the layout is redone by hand; resizeEvent()
    // ignores its argument, so nullptr will do. It also moves enviar_, so the text must not change
    // before that button exists.
    connect(pie_, &QPlainTextEdit::textChanged, this, [this] { resizeEvent(nullptr); });
    enviar_ = new QToolButton(this);
    enviar_->setObjectName(QStringLiteral("enviar-imagen-enviar"));
    enviar_->setIcon(icono("send", RanuraDeColor::sobreAcento, enviar_));
    enviar_->setIconSize(QSize(24, 24));
    enviar_->setToolTip(QStringLiteral("Enviar"));
    enviar_->setFixedSize(56, 56);
    enviar_->setFocusPolicy(Qt::NoFocus);
    enviar_->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: none; border-radius: 28px;"
                                          " font-size: 22px; }")
                               .arg(acento, palette().color(QPalette::HighlightedText).name()));
    connect(enviar_, &QToolButton::clicked, this, &EnviarImagenDialog::_enviar);
}

// Opening the crop editor already fills ajuste_, so its presence proves no edit; sinCambios()
// decides. Marks are burnt into the pixels, so marcada_ stays true once set.
bool EnviarImagenDialog::_editada() const { return marcada_ || (ajuste_ && !ajuste_->sinCambios()); }

void EnviarImagenDialog::mostrarEstado() {
    const bool composer = !recorte_ && !marcas_;
    for (QWidget* w : std::initializer_list<QWidget*>{cerrar_, marcar_, recortar_, pie_, enviar_})
        w->setVisible(composer);
    marcar_->setEnabled(!ocupado_);
    recortar_->setEnabled(!ocupado_);
    errorVista_->setVisible(composer && error_.has_value());
    errorVista_->setText(error_.value_or(QString()));
    resizeEvent(nullptr);
    update();
}

// The largest centred rectangle with the picture's proportions that fits between the top buttons
// and the caption. In a 1000x800 dialog with a 56 px caption and no error, the area is 968x644
// from (16, 68); a 2000x1000 picture becomes 968x484 with its top at 148. An empty rectangle means
// there is nothing to draw.
QRectF EnviarImagenDialog::rectDeVista() const {
    const double abajo = pie_->height() + 16 + 16 + (error_ ? errorVista_->sizeHint().height() + 12 : 0);
    const QRectF area(16, 68, width() - 32, height() - 68 - abajo);
    if (vista_.isNull() || area.width() <= 0 || area.height() <= 0) return {};
    const QSizeF tam = QSizeF(vista_.size()).scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.center() - QPointF(tam.width() / 2, tam.height() / 2), tam);
}

void EnviarImagenDialog::resizeEvent(QResizeEvent*) {
    cerrar_->move(12, 12);
    recortar_->move(width() - 12 - 44, 12);
    marcar_->move(recortar_->x() - 8 - 44, 12);
    const int lineas = std::clamp(pie_->document()->lineCount(), 1, 5);
    // Never lower than the 56 px send button beside it. With 18 px lines, three lines give 74 px,
    // and five or more give 110.
    const int alto = std::max(56, 20 + lineas * pie_->fontMetrics().lineSpacing());
    // The caption and button are centred as one block, 8 px apart. At width 1000 the caption is
    // 640 wide from x 148; at width 500 it shrinks to 404 and starts at 16.
    const int anchoPie = std::min(640, width() - 32 - 56 - 8);
    const int x = (width() - (anchoPie + 8 + 56)) / 2;
    pie_->setGeometry(x, height() - 16 - alto, anchoPie, alto);
    enviar_->move(x + anchoPie + 8, height() - 16 - 56);
    errorVista_->setGeometry(16, pie_->y() - 16 - errorVista_->sizeHint().height(), width() - 32,
                             errorVista_->sizeHint().height());
    for (QWidget* editor : std::initializer_list<QWidget*>{recorte_, marcas_}) {
        if (editor) editor->setGeometry(rect());
    }
}

void EnviarImagenDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (recorte_ || marcas_) return;
    const QRectF r = rectDeVista();
    if (r.isEmpty()) return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath redondeado;
    redondeado.addRoundedRect(r, 16, 16);
    p.setClipPath(redondeado);
    p.drawImage(r, vista_);
}

// Each step measures or renders the picture asynchronously while the dialog is busy; what
// comes back is applied only while the dialog is still shown.

void EnviarImagenDialog::_abrirRecorte() {
    if (ocupado_ || recorte_ || marcas_) return;
    // The coroutine starts at once and keeps running after t is destroyed, so dropping the task
    // does not cancel it.
    auto t = abrirRecorteMedido();
}

QCoro::Task<void> EnviarImagenDialog::abrirRecorteMedido() {
    // Taken before suspending: the dialog may be deleted during the wait, and then only this local
    // pointer can tell.
    QPointer<EnviarImagenDialog> yo(this);
    if (!ajuste_) {
        ocupado_ = true;
        mostrarEstado();
        std::optional<QSizeF> tam;
        try {
            auto medida = tamanoDeImagen(base_);
            tam = co_await medida;
        } catch (const std::exception&) {}
        // yo is tested first because reading cerrado_ through a deleted dialog would be invalid.
        // cerrado_ covers the time between closing and the actual deletion.
        if (!yo || cerrado_) co_return;
        ocupado_ = false;
        // An exception and an empty result both end here. ajuste_ stays unset, so the next try
        // measures again.
        if (!tam) {
            error_ = QStringLiteral("No se pudo abrir la imagen para recortarla.");
            mostrarEstado();
            co_return;
        }
        ajuste_ = AjusteDeImagen::inicial(tam->width(), tam->height());
    }
    error_.reset();
    recorte_ = new RecortarImagenView(base_, *ajuste_, this);
    connect(recorte_, &RecortarImagenView::alGuardar, this, &EnviarImagenDialog::_aplicarRecorte);
    connect(recorte_, &RecortarImagenView::alCancelar, this, &EnviarImagenDialog::_cancelarRecorte);
    recorte_->setGeometry(rect());
    recorte_->show();
    recorte_->setFocus();
    mostrarEstado();
}

// The editor is still inside its own signal, so it is deleted later, not here. recorte_ is cleared
// at once because a QPointer stays set until the deletion and would keep the composer hidden.
// ajuste refers to that editor's own field, so recortarCon() takes it by value.
void EnviarImagenDialog::_aplicarRecorte(const AjusteDeImagen& ajuste) {
    if (recorte_) recorte_->deleteLater();
    recorte_ = nullptr;
    auto t = recortarCon(ajuste);
}

QCoro::Task<void> EnviarImagenDialog::recortarCon(AjusteDeImagen ajuste) {
    QPointer<EnviarImagenDialog> yo(this);
    ocupado_ = true;
    mostrarEstado();
    std::optional<QByteArray> recortada;
    std::string fallo;
    try {
        // Renders from base_, not bytes_, so a second crop replaces the first instead of cutting
        // into it.
        auto render = aplicarAjuste(base_, ajuste);
        recortada = co_await render;
    } catch (const std::exception& e) {
        fallo = e.what();
    }
    if (!yo || cerrado_) co_return;
    ocupado_ = false;
    if (recortada) {
        // bytes_, ajuste_ and vista_ change together here and only on success, so a failed render
        // leaves the last good picture in place.
        bytes_ = *recortada;
        ajuste_ = ajuste;
        error_.reset();
        vista_ = QImage::fromData(bytes_);
    } else {
        logLine("media", "no se pudo recortar la imagen: " + fallo);
        error_ = QStringLiteral("No se pudo recortar la imagen. Se enviará sin recortar.");
    }
    mostrarEstado();
    pie_->setFocus();
}

void EnviarImagenDialog::_cancelarRecorte() {
    if (recorte_) recorte_->deleteLater();
    recorte_ = nullptr;
    mostrarEstado();
    pie_->setFocus();
}

void EnviarImagenDialog::_abrirMarcas() {
    if (ocupado_ || recorte_ || marcas_) return;
    auto t = abrirMarcasMedidas();
}

// Unlike the crop, this measures on each opening: a crop changes the size of bytes_, and the marks
// editor is given the size of exactly these bytes.
QCoro::Task<void> EnviarImagenDialog::abrirMarcasMedidas() {
    QPointer<EnviarImagenDialog> yo(this);
    ocupado_ = true;
    mostrarEstado();
    std::optional<QSizeF> tam;
    try {
        auto medida = tamanoDeImagen(bytes_);
        tam = co_await medida;
    } catch (const std::exception&) {}
    if (!yo || cerrado_) co_return;
    ocupado_ = false;
    if (!tam) {
        error_ = QStringLiteral("No se pudo abrir la imagen para marcarla.");
        mostrarEstado();
        co_return;
    }
    tamanoParaMarcas_ = *tam;
    error_.reset();
    marcas_ = new AnotarImagenView(bytes_, tamanoParaMarcas_, this);
    connect(marcas_, &AnotarImagenView::alListo, this, &EnviarImagenDialog::_aplicarMarcas);
    connect(marcas_, &AnotarImagenView::alCancelar, this, &EnviarImagenDialog::_cancelarMarcas);
    marcas_->setGeometry(rect());
    marcas_->show();
    marcas_->setFocus();
    mostrarEstado();
}

void EnviarImagenDialog::_aplicarMarcas(const std::vector<Anotacion>& anotaciones) {
    // No marks count as a cancel, which avoids a render and keeps marcada_ from being set on an
    // unchanged picture.
    if (anotaciones.empty()) {
        _cancelarMarcas();
        return;
    }
    if (marcas_) marcas_->deleteLater();
    marcas_ = nullptr;
    auto t = marcarCon(anotaciones);
}

QCoro::Task<void> EnviarImagenDialog::marcarCon(std::vector<Anotacion> anotaciones) {
    QPointer<EnviarImagenDialog> yo(this);
    ocupado_ = true;
    mostrarEstado();
    std::optional<QByteArray> marcada;
    std::string fallo;
    try {
        auto render = aplicarAnotaciones(bytes_, std::move(anotaciones));
        marcada = co_await render;
    } catch (const std::exception& e) {
        fallo = e.what();
    }
    if (!yo || cerrado_) co_return;
    ocupado_ = false;
    if (marcada) {
        bytes_ = *marcada;
        // The marks become part of the picture the next crop starts from, and the old frame no
        // longer fits it. After a 1000x800 photo is cropped to 400x300 and drawn on, base_ is the
        // 400x300 result, so the part cut away cannot be brought back.
        base_ = *marcada;
        ajuste_.reset();
        marcada_ = true;
        error_.reset();
        vista_ = QImage::fromData(bytes_);
    } else {
        logLine("media", "no se pudieron aplicar las marcas: " + fallo);
        error_ = QStringLiteral("No se pudieron aplicar las marcas. Se enviará sin ellas.");
    }
    mostrarEstado();
    pie_->setFocus();
}

void EnviarImagenDialog::_cancelarMarcas() {
    if (marcas_) marcas_->deleteLater();
    marcas_ = nullptr;
    mostrarEstado();
    pie_->setFocus();
}

void EnviarImagenDialog::_enviar() {
    if (ocupado_ || recorte_ || marcas_ || cerrado_) return;
    // size() counts UTF-16 units, so an emoji may count as two. After trimming, 8000 units pass
    // and 8001 are refused.
    const QString texto = pie_->toPlainText().trimmed();
    // Over-long captions wait for the length prompt of the composers; until then they are
    // not sent cut short behind the user's back.
    if (texto.size() > kLargoMaximo) {
        error_ = QStringLiteral("El comentario es demasiado largo para enviarlo.");
        mostrarEstado();
        return;
    }
    cerrarCon(ImagenAEnviar{bytes_, texto, _editada()});
}

// Not held back by ocupado_: leaving during a render is allowed, and the waiting coroutine then
// stops at its cerrado_ check.
void EnviarImagenDialog::salir() {
    if (recorte_) {
        _cancelarRecorte();
    } else if (marcas_) {
        _cancelarMarcas();
    } else {
        cerrarCon(std::nullopt);
    }
}

void EnviarImagenDialog::cerrarCon(std::optional<ImagenAEnviar> resultado) {
    if (cerrado_) return;
    // Set before the signal goes out, so a handler or a second click that gets back here cannot
    // emit twice. The deletion is deferred because the call may come from a child button's own
    // click.
    cerrado_ = true;
    hide();
    Q_EMIT terminado(std::move(resultado));
    deleteLater();
}

void EnviarImagenDialog::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape) {
        salir();
        return;
    }
    QWidget::keyPressEvent(evento);
}

bool EnviarImagenDialog::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == parentWidget() && evento->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    if (objeto == pie_ && evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        // Returning true keeps the key from the text box, which would add a line break as well.
        // Shift+Return and the repeats of a held key pass through to it.
        if (tecla->key() == Qt::Key_Return && !tecla->isAutoRepeat() && !(tecla->modifiers() & Qt::ShiftModifier)) {
            _enviar();
            return true;
        }
        if (tecla->key() == Qt::Key_Escape) {
            salir();
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

}  // namespace tolvan
