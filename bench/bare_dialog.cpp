// The floor for the launcher's start-up: a bare FLTK window of the dialog's size, linked the
// same way as the launcher. Given a label as well, it also shows one button with that text,
// which tells how much of the launcher's start is the first text it draws.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>

#include <cstdlib>

int main(int argc, char** argv)
{
    int width = argc > 2 ? std::atoi(argv[1]) : 400;
    int height = argc > 2 ? std::atoi(argv[2]) : 300;
    Fl_Window window(width, height, "MOX ~ Das Tolomax");
    if (argc > 3)
        new Fl_Button(10, 10, 120, 25, argv[3]);
    window.end();
    window.show();
    return Fl::run();
}
