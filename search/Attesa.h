// Attesa: the wait box shown while a long step runs without a progress bar (a search, the lists
// of all, burnt or pre-mastering documents). It loads with the caption of text 521; the caller may
// set another caption and sets the text of LblDescrizione, shows it modeless and unloads it at
// the end. While it is loaded its picture turns every 250 ms through four frames (Timer1, the
// program's one timer) whenever pending events run.
#pragma once

#include "platform/ui/Forms.h"

class QLabel;
class QTimer;

class Attesa : public ui::Form
{
    Q_OBJECT
public:
    Attesa();

    QLabel *Pic = nullptr; // the frame on show
    // The four frames of the animation, in order; hidden.
    QLabel *Picture4 = nullptr;
    QLabel *Picture5 = nullptr;
    QLabel *Picture6 = nullptr;
    QLabel *Picture7 = nullptr;
    QLabel *LblDescrizione = nullptr;
    QTimer *Timer1 = nullptr;
    // The frame shown last, 1 to 4 (0 before the first tick).
    int Fotogramma() const { return fotogramma_; }

    void Timer1_Timer();

    // Lets pending events run while a long step works: windows repaint and the wait box turns,
    // while clicks and keys wait until the step ends (the next time events run in full). With
    // `eccetto`, the clicks and keys of that window (a progress window's Cancel) get through.
    static void LasciaScorrere(QWidget *eccetto = nullptr);

    // While one lives, the clicks and keys that reach a window that was on show when it began
    // (from the window system, posted or sent) do nothing: they are kept in their order and
    // handed back to their windows once no living one keeps them, to be handled the next time
    // events run. A window's menus and the key bindings of their commands (F5, Ctrl+S ...) are
    // that window's. Those of `eccetto` and the controls in it are let through, whatever any other
    // living one keeps (a run that holds the main window lets the progress window shown inside it
    // through), and so is the input of every window opened meanwhile (a question, a refusal, a
    // message), which takes its own.
    class TrattieniInput
    {
    public:
        explicit TrattieniInput(QWidget *eccetto = nullptr);
        ~TrattieniInput();
        TrattieniInput(const TrattieniInput &) = delete;
        TrattieniInput &operator=(const TrattieniInput &) = delete;
    };

protected:
    void Form_Load() override;
    void Form_Unload(int &Cancel) override;

private:
    std::int16_t fotogramma_ = 0;
};
