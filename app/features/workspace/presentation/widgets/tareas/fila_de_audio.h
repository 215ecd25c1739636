#pragma once

// The row of an audio note among a ticket's attachments: a play or pause button, the 18-bar
// waveform lit up to the progress, the note's name and "elapsed / total", the microphone
// badge and, in edit mode, the remove button. It follows the ticket's `AudioDeAdjuntos`:
// pressing play asks it to play this row, and every change of it repaints the row.

#include "features/workspace/presentation/viewmodels/tarea/audio_de_adjuntos.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>

class QToolButton;

namespace tolvan {

struct AdjuntoDeTicket;

class FilaDeAudio : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarras = 18;
    static constexpr std::array<int, kBarras> kAltos = {8,  14, 18, 10, 16, 24, 14, 8,  12,
                                                        20, 16, 10, 14, 18, 12, 22, 16, 8};

    FilaDeAudio(const AdjuntoDeTicket& adjunto, int indice, AudioDeAdjuntos& audio, QWidget* parent = nullptr);

    // The remove button of edit mode, last in the row.
    void ponerBoton(QWidget* boton);
    QToolButton* botonReproducir() const { return reproducir_; }
    bool corre() const;
    // "elapsed / total", as the row shows it.
    QString tiempo() const;
    // How many waveform bars are lit.
    int barrasEncendidas() const;
    // `_formatDuration`: "mm:ss" of whole seconds.
    static QString formatoDeDuracion(int segundos);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void alCambiarAudio();
    void ponerIcono();
    void colocar();
    QRectF zonaDeOnda() const;

    QPointer<AudioDeAdjuntos> audio_;
    int indice_;
    int duracion_;
    QString nombre_;
    QString url_;
    QToolButton* reproducir_ = nullptr;
    QWidget* boton_ = nullptr;
    bool corria_ = false;
};

}  // namespace tolvan
