/*
 * Builds the sheet that feeds a message field with emoji and hands back a sticker, and opens it as
 * an adaptive menu. Emoji go straight from the picker into the bound field and leave the sheet
 * open, while a sticker or the keyboard button travels as a signal to showEmojiPicker, which
 * closes the modal layer around the sheet. The value given to that close is what the waiting
 * coroutine receives and turns into its answer. The two tab buttons and the page stack share one
 * index, kept in step by setPestana.
 */
#include "features/workspace/presentation/widgets/lista/hoja_de_emojis.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/emoji/frente_de_emojis.h"
#include "core/ui/foco/tecla_que_escribe.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/menus/menu_adaptativo.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/dialogs/sticker_picker_sheet.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// The close bar (`_BarraCerrarEmojis`): 48 high on the raised colour with a divider below.
class BarraCerrarEmojis : public QWidget {
public:
    explicit BarraCerrarEmojis(QWidget* padre) : QWidget(padre) {
        setObjectName(QStringLiteral("emojis-barra-cerrar"));
        setFixedHeight(48);
    }

protected:
    // Both fills are painted by hand from the current theme, the divider last because it lies over
    // the bottom pixel row of the raised ground.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const TolvanColors c = TolvanColorsX::colors(this);
        p.fillRect(rect(), c.superficieAlta);
        p.fillRect(QRect(0, height() - 1, width(), 1), c.divisor);
    }
};

}  // namespace

HojaDeEmojis::HojaDeEmojis(QWidget* mensaje, WorkspaceController& controller,
                           std::shared_ptr<ElegidorDeImagenes> elegidor, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("hoja-emojis"));
    // The height is fixed, so the pages get what is left: 368 - 48 for the close bar - 38 for the
    // tabs = 282.
    setFixedHeight(kAlto);
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);

    auto* barra = new BarraCerrarEmojis(this);
    auto* fila = new QHBoxLayout(barra);
    // The bottom margin of 1 keeps the label and the button off the divider row that the bar
    // paints.
    fila->setContentsMargins(16, 0, 4, 1);
    auto* nota = new QLabel(QStringLiteral("Podés elegir varios"), barra);
    nota->setProperty("estilo", QStringLiteral("secundario"));
    QFont f = nota->font();
    f.setPixelSize(12);
    nota->setFont(f);
    fila->addWidget(nota, 1);
    auto* teclado = new QToolButton(barra);
    teclado->setObjectName(QStringLiteral("emojis-volver-al-teclado"));
    teclado->setIcon(icono("keyboard", RanuraDeColor::texto, teclado));
    teclado->setIconSize(QSize(20, 20));
    teclado->setToolTip(QStringLiteral("Volver al teclado"));
    teclado->setAccessibleName(QStringLiteral("Volver al teclado"));
    teclado->setProperty("estilo", QStringLiteral("icono"));
    connect(teclado, &QToolButton::clicked, this, &HojaDeEmojis::tecladoPedido);
    fila->addWidget(teclado);
    columna->addWidget(barra);

    auto* tabs = new QWidget(this);
    tabs->setFixedHeight(38);
    auto* filaTabs = new QHBoxLayout(tabs);
    filaTabs->setContentsMargins(0, 0, 0, 0);
    filaTabs->setSpacing(0);
    const NombreDeIcono iconos[2] = {"sentiment_satisfied", "auto_awesome"};
    const char* const nombres[2] = {"Emojis", "Stickers"};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QToolButton(tabs);
        b->setObjectName(QStringLiteral("emojis-pestana-%1").arg(i));
        b->setIcon(icono(iconos[i], RanuraDeColor::textoSecundario, b));
        b->setIconSize(QSize(20, 20));
        b->setToolTip(QString::fromUtf8(nombres[i]));
        b->setAccessibleName(QString::fromUtf8(nombres[i]));
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        QFont fb = b->font();
        fb.setPixelSize(18);
        b->setFont(fb);
        // A checkable button flips itself on a click, so a click on the tab already open would
        // uncheck it; going through setPestana sets both checks again from the index.
        connect(b, &QToolButton::clicked, this, [this, i] { setPestana(i); });
        botones_[i] = b;
        filaTabs->addWidget(b, 1);
    }
    columna->addWidget(tabs);

    pestanas_ = new QStackedWidget(this);
    selector_ = new FrenteDeEmojis(pestanas_);
    // In the sheet the picker takes what the close bar and the tabs leave.
    selector_->setMinimumHeight(0);
    // qobject_cast gives null for another type and for a null field, so at most one of the two
    // bindings happens, and without a field the picker stays unbound.
    if (auto* linea = qobject_cast<QLineEdit*>(mensaje)) selector_->vincular(linea);
    if (auto* texto = qobject_cast<QPlainTextEdit*>(mensaje)) selector_->vincular(texto);
    pestanas_->addWidget(selector_);
    auto* stickers = new StickerPickerSheet(&controller, true, std::move(elegidor), pestanas_);
    connect(stickers, &StickerPickerSheet::alElegir, this, &HojaDeEmojis::stickerElegido);
    pestanas_->addWidget(stickers);
    columna->addWidget(pestanas_, 1);
    // Comes last because setPestana uses the page stack and both buttons, which must exist by
    // then.
    setPestana(0);
}

// Switches the page and restyles both buttons; `pestana` also indexes the stack, so the pages must
// be added in the order emoji, stickers.
void HojaDeEmojis::setPestana(int pestana) {
    pestanas_->setCurrentIndex(pestana);
    const TolvanColors c = TolvanColorsX::colors(this);
    for (int i = 0; i < 2; ++i) {
        botones_[i]->setChecked(i == pestana);
        // The inactive tab keeps a transparent border of the same 2 pixels, so its icon doesn't
        // shift when the accent line appears.
        botones_[i]->setStyleSheet(
            QStringLiteral("QToolButton { color: %1; border: none; border-bottom: 2px solid %2; }")
                .arg((i == pestana ? c.acento : c.textoSecundario).name(),
                     i == pestana ? c.acento.name() : QStringLiteral("transparent")));
    }
}

int HojaDeEmojis::pestana() const { return pestanas_->currentIndex(); }

// Receives the keys that the focused child left unhandled. On the sticker tab, or when the key
// writes no text, the event goes on to the base class instead of being swallowed.
void HojaDeEmojis::keyPressEvent(QKeyEvent* evento) {
    if (const QString texto = textoQueEscribe(*evento); !texto.isEmpty() && pestana() == 0) {
        selector_->teclear(texto);
        return;
    }
    QWidget::keyPressEvent(evento);
}

QCoro::Task<std::optional<QString>> showEmojiPicker(QWidget* contexto, QWidget* mensaje, QWidget* ancla,
                                                    WorkspaceController& controller,
                                                    std::shared_ptr<ElegidorDeImagenes> elegidor) {
    // Guarded, because the field may be destroyed while the sheet is open; the copy captured
    // further down turns null with it.
    QPointer<QWidget> campo(mensaje);
    OpcionesDeMenuAdaptativo opciones;
    opciones.ancla = ancla;
    opciones.alto = HojaDeEmojis::kAlto;
    opciones.backgroundColor = TolvanColorsX::colors(contexto).superficie;
    // The builder captures by reference: the locals live in the coroutine's frame, which lasts
    // across the co_await, but `controller` belongs to the caller and must outlive the sheet.
    auto menu = mostrarMenuAdaptativo(
        contexto,
        [&](QWidget* tarjeta) -> QWidget* {
            auto* hoja = new HojaDeEmojis(campo, controller, elegidor, tarjeta);
            QObject::connect(hoja, &HojaDeEmojis::stickerElegido, hoja, [hoja](const QString& url) {
                if (auto* capa = CapaModal::de(hoja)) capa->cerrar(url);
            });
            // Closes without a value, so the caller gets nothing, and only then moves the focus to
            // the field, if it still exists.
            QObject::connect(hoja, &HojaDeEmojis::tecladoPedido, hoja, [hoja, campo] {
                if (auto* capa = CapaModal::de(hoja)) capa->cerrar();
                if (campo) campo->setFocus(Qt::OtherFocusReason);
            });
            return hoja;
        },
        HojaDeEmojis::kAncho, opciones);
    const QVariant valor = co_await menu;
    // Only a close that carried a string counts as a choice; one without a value leaves a variant
    // of another type and ends as nullopt.
    if (valor.typeId() != QMetaType::QString) co_return std::nullopt;
    co_return valor.toString();
}

}  // namespace tolvan
