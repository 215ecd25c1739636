#pragma once

// The program's style over Fusion: the check boxes of the program (QCheckBox and the checkable
// rows of lists) are drawn here, a 20 px box with rounded corners outlined in the secondary
// text colour that, ticked, fills with the accent and shows the icon set's check in the ink
// for the accent. The style sheet has no rule for them, so the sheet's style hands their
// drawing to this one.

#include <QProxyStyle>

namespace tolvan {

class EstiloDelPrograma : public QProxyStyle {
    Q_OBJECT

public:
    static constexpr int kLadoDeCasilla = 20;

    // Takes `base` (Fusion) over.
    explicit EstiloDelPrograma(QStyle* base);

    void drawPrimitive(PrimitiveElement elemento, const QStyleOption* opcion, QPainter* p,
                       const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metrica, const QStyleOption* opcion = nullptr,
                    const QWidget* widget = nullptr) const override;
};

}  // namespace tolvan
