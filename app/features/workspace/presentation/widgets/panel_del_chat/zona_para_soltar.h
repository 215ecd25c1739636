#pragma once

// The drop zone over the chat area: while files are dragged over the window it covers the
// area with a dashed frame that says where they will go (the open chat's name, or that a
// chat must be opened first). It never takes the pointer: clicks and scrolling reach the
// chat beneath it, and the drop itself is received by the main screen (ArrastreDeArchivos).

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace tolvan {

class ZonaParaSoltar : public QWidget {
    Q_OBJECT
public:
    // Lies over `area`, following its size.
    explicit ZonaParaSoltar(QWidget* area);

    // Files are dragged over the window (the frame fades in over 120 ms, out the same).
    void setArrastrando(bool arrastrando);
    bool arrastrando() const { return arrastrando_; }
    // The open chat's name, or none when no chat is open.
    void setNombreDelChat(std::optional<QString> nombre);
    const std::optional<QString>& nombreDelChat() const { return nombre_; }

    // What the frame shows now (empty while nothing is dragged).
    QString titulo() const;
    QString pista() const;
    // The frame's colour: the accent with a chat name, the secondary text without.
    QColor colorDelMarco() const;
    double opacidad() const { return opacidad_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* event) override;

private:
    void actualizarTextos();

    QPointer<QWidget> area_;
    bool arrastrando_ = false;
    std::optional<QString> nombre_;
    double opacidad_ = 0;
    QVariantAnimation* fundido_ = nullptr;
};

}  // namespace tolvan
