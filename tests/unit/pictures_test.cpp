// The pictures as start-up loads them: every file of the game folder, its line, and the key
// colour made transparent in the seven sheets but not in the board.
#include "pictures.h"
#include "sdl_fixture.h"

#include <gtest/gtest.h>

namespace {

struct Expected {
    const char* file;
    SDL_Surface* Pictures::*slot;
    bool keyed;
};

// Written out here rather than taken from the game's table, so that a row lost from that
// table or a sheet left opaque shows as a failure.
const Expected kExpected[] = {
    {"map.JPG", &Pictures::boardImage, false},
    {"wuerfelaugen.bmp", &Pictures::pipsSheet, true},
    {"wuerfel.bmp", &Pictures::dieButtonSheet, true},
    {"player1.bmp", &Pictures::player1Sheet, true},
    {"player2.bmp", &Pictures::player2Sheet, true},
    {"RotBlauFeld.bmp", &Pictures::fieldBannerSheet, true},
    {"wuerfelani.bmp", &Pictures::dieAnimSheet, true},
    {"gewinner.bmp", &Pictures::winnerImage, true},
};

TEST(Pictures, StartUpLoadsEveryPictureAndKeysTheSheetsOnly)
{
    ScratchGameFolder folder;
    // Each picture: a key-coloured pixel beside a green one. SDL_image reads the board's
    // bitmap by its content, whatever its name says.
    SDL_Surface* picture = newSurface(2, 1);
    fillRect(picture, 0, 0, 1, 1, rgb(0, 0, 50));
    fillRect(picture, 1, 0, 1, 1, rgb(0, 200, 0));
    for (const Expected& e : kExpected)
        ASSERT_EQ(SDL_SaveBMP(picture, ("gfx/" + std::string(e.file)).c_str()), 0);
    SDL_FreeSurface(picture);

    Pictures pictures;
    pictures.screen = SDL_GetVideoSurface();
    testing::internal::CaptureStdout();
    loadPictures(pictures);
    std::string loaded;
    for (const Expected& e : kExpected)
        loaded += std::string(e.file) + " geladen\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), loaded);

    SDL_Surface* target = newSurface(4, 1);
    const Uint32 below = rgb(1, 2, 3);
    for (const Expected& e : kExpected) {
        SCOPED_TRACE(e.file);
        SDL_Surface* loadedPicture = pictures.*e.slot;
        ASSERT_NE(loadedPicture, nullptr);
        SDL_FillRect(target, nullptr, below);
        SDL_BlitSurface(loadedPicture, nullptr, target, nullptr);
        EXPECT_EQ(pixelAt(target, 0, 0), e.keyed ? below : rgb(0, 0, 50));
        EXPECT_EQ(pixelAt(target, 1, 0), rgb(0, 200, 0));
    }
    SDL_FreeSurface(target);

    testing::internal::CaptureStdout();
    freePictures(pictures);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Speicher freigeben (map)\n"
              "Speicher freigeben (wuerfelaugen)\n"
              "Speicher freigeben (wuerfel)\n"
              "Speicher freigeben (player1)\n"
              "Speicher freigeben (player2)\n"
              "Speicher freigeben (RotBlauFeldFeld)\n"
              "Speicher freigeben (wuerfelani)\n"
              "Speicher freigeben (gewinner)\n");
    for (const Expected& e : kExpected)
        EXPECT_EQ(pictures.*e.slot, nullptr);
}

} // namespace
