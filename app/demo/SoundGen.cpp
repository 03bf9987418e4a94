// Writes the game's sound effects and music loop as small WAV files (mono,
// 16-bit, 22050 Hz). Deterministic: the same program always writes the same
// bytes, so the committed files can be regenerated and compared.
//   longshot_soundgen <output folder>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Make, the filter, the fades, the WAV header and the printed durations all use this rate, so they
// change together.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Wave = std::vector<double>;

// Seeded xorshift noise in [-1, 1].
struct Noise {
    std::uint32_t s;
    // Zero would stay zero through every shift and xor, giving a constant -1, so it is replaced by
    // 1.
    explicit Noise(std::uint32_t seed) : s(seed ? seed : 1) {}
    // The state runs from 1 to 4294967295; dividing by half of that maximum gives just above 0 up
    // to 2, and the subtraction centres it. Each call advances the state, so adding, dropping or
    // reordering calls changes the noise after that point.
    double operator()() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<double>(s) / 2147483647.5 - 1.0;
    }
};

// The sample count is cut to a whole number: 0.09 s gives 1984 samples, not 1984.5. The function
// is called once per sample in rising order, which the generators that capture a Noise rely on.
Wave Make(double seconds, const std::function<double(double t, int i)>& f) {
    Wave w(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < w.size(); ++i) w[i] = f(static_cast<double>(i) / kRate, static_cast<int>(i));
    return w;
}

// One-pole low pass; `cutoff` in Hz (may vary per sample through `cutoffAt`).
void LowPass(Wave& w, const std::function<double(double t)>& cutoffAt) {
    double y = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        double c = cutoffAt(static_cast<double>(i) / kRate);
        // The share of the gap to the input that y closes in one sample. At 1500 Hz it is about
        // 0.35; a higher cutoff brings it nearer to 1 and lets more through.
        double a = 1.0 - std::exp(-2.0 * kPi * c / kRate);
        y += a * (w[i] - y);
        w[i] = y;
    }
}

// Scales the clip so that its largest absolute value equals peak. The tiny starting value avoids
// dividing by zero, so silence stays silence. It runs after filtering, because the filter changes
// the level.
void Normalize(Wave& w, double peak) {
    double m = 1e-9;
    for (double v : w) m = std::max(m, std::abs(v));
    for (double& v : w) v *= peak / m;
}

// Short fades so no clip starts or ends with a click.
void Fade(Wave& w, double inSeconds, double outSeconds) {
    auto n = w.size();
    auto fi = static_cast<std::size_t>(inSeconds * kRate), fo = static_cast<std::size_t>(outSeconds * kRate);
    // The minimum keeps a fade longer than the clip inside it. A fade of zero samples skips the
    // loop, so there is no division by zero. The first sample is multiplied by 0, as is the last
    // one in the loop below.
    for (std::size_t i = 0; i < std::min(fi, n); ++i) w[i] *= static_cast<double>(i) / fi;
    for (std::size_t i = 0; i < std::min(fo, n); ++i) w[n - 1 - i] *= static_cast<double>(i) / fo;
}

bool WriteWav(const std::string& path, const Wave& w) {
    std::ofstream f(path, std::ios::binary);
    if (!f) return false;
    // Copies the value's bytes as they lie in memory. WAV fields are little-endian, so this relies
    // on a little-endian machine.
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(w.size() * 2);
    f.write("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the 44 byte header. Two seconds are 44100
    // samples, or 88200 bytes, so 88236 is written here.
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    // The format block is 16 bytes long: PCM, one channel, sample rate, bytes per second, bytes
    // per sample frame, bits per sample. A change to stereo or another depth must touch all the
    // fields that depend on it.
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(bytes);
    for (double v : w) {
        // Clamping comes before scaling, since a value beyond 1 would not fit in 16 bits. A peak
        // of 0.9 becomes 29490.
        auto s = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
        u16(static_cast<std::uint16_t>(s));
    }
    return static_cast<bool>(f);
}

// Layers a short noise crack, a low sine body and a quieter noise tail that lasts longest. Crack
// and tail take separate draws from one generator, two per sample.
Wave Gunshot(double seconds, double bodyHz, double crackCutoff, std::uint32_t seed) {
    Noise n(seed);
    Wave w = Make(seconds, [&](double t, int) {
        double crack = n() * std::exp(-t * 40.0);
        // The phase holds t - 0.5 t squared, whose slope is 1 - t, so the pitch sinks: 70 Hz at
        // the start is 28 Hz after 0.6 s.
        double body = std::sin(2 * kPi * bodyHz * t * (1.0 - 0.5 * t)) * std::exp(-t * 12.0);
        double tail = n() * 0.25 * std::exp(-t * 6.0);
        return crack + 0.8 * body + tail;
    });
    // The cutoff falls as the shot dies away, from 9300 Hz to about 374 Hz over 0.6 s when
    // crackCutoff is 9000, so the end sounds duller than the start.
    LowPass(w, [&](double t) { return crackCutoff * std::exp(-t * 8.0) + 300.0; });
    Normalize(w, 0.9);
    Fade(w, 0.001, 0.05);
    return w;
}

// The clip has the full length of total and is silent outside the burst, so several clicks can be
// mixed without shifting them. No noise is drawn during the silence, so moving the burst keeps its
// sound nearly the same.
Wave Click(double at, double seconds, double hz, std::uint32_t seed, double total) {
    Noise n(seed);
    return Make(total, [&](double t, int) {
        double u = t - at;
        if (u < 0 || u > seconds) return 0.0;
        return (0.6 * n() + 0.6 * std::sin(2 * kPi * hz * u)) * std::exp(-u * 60.0);
    });
}

// A shorter target is lengthened with silence first. The sum is not limited and may pass 1, so
// callers normalize after the last mix.
void Mix(Wave& into, const Wave& w, double gain = 1.0) {
    if (into.size() < w.size()) into.resize(w.size());
    for (std::size_t i = 0; i < w.size(); ++i) into[i] += w[i] * gain;
}

// Three clicks of falling pitch at 0.02, 0.30 and 0.45 s share one 0.7 s timeline; the last one is
// mixed louder.
Wave Reload() {
    Wave w = Click(0.02, 0.08, 2400, 11, 0.7);
    Mix(w, Click(0.30, 0.08, 1700, 12, 0.7));
    Mix(w, Click(0.45, 0.10, 1200, 13, 0.7), 1.2);
    Normalize(w, 0.8);
    Fade(w, 0.001, 0.02);
    return w;
}

// A 90 Hz thump under noise that decays twice as fast, so the attack is rough and the rest is
// dull.
Wave Hit() {
    Noise n(21);
    Wave w = Make(0.25, [&](double t, int) {
        return std::sin(2 * kPi * 90 * t) * std::exp(-t * 25.0) + 0.5 * n() * std::exp(-t * 50.0);
    });
    LowPass(w, [](double) { return 1500.0; });
    Normalize(w, 0.9);
    Fade(w, 0.001, 0.03);
    return w;
}

Wave Pain() {
    // A falling vocal-like "ugh": a buzzy source through two formant-ish resonances.
    Wave w = Make(0.55, [](double t, int) {
        double f0 = 180.0 - 70.0 * t;
        // The running sum of the falling pitch: 180 - 70 t integrates to 180 t - 35 t squared.
        // Using f0 * t instead would make the pitch fall twice as fast, so both lines must change
        // together.
        double phase = 2 * kPi * (180.0 * t - 35.0 * t * t);
        double src = 0;
        for (int h = 1; h <= 12; ++h) {
            double hz = f0 * h;
            // Weights each harmonic by its distance from 650 and 1100 Hz. At the start the fourth
            // harmonic, 720 Hz, gets about 1.05, while the first, 180 Hz, gets about 0.03 and
            // lives mainly on the 0.15 floor below.
            double formant = std::exp(-std::pow((hz - 650) / 250, 2)) + 0.6 * std::exp(-std::pow((hz - 1100) / 300, 2));
            src += std::sin(phase * h) * (0.15 + formant) / h;
        }
        double env = std::min(1.0, t / 0.03) * std::exp(-t * 4.0);
        return src * env;
    });
    Normalize(w, 0.8);
    Fade(w, 0.005, 0.05);
    return w;
}

Wave Explosion() {
    Noise n(31);
    Wave w = Make(2.0, [&](double t, int) {
        // The phase gives a pitch of 45 - 16 t, sinking from 45 Hz to 13 Hz over the two seconds.
        double boom = std::sin(2 * kPi * (45.0 * t - 8.0 * t * t)) * std::exp(-t * 3.0);
        return n() * std::exp(-t * 2.2) + 1.2 * boom;
    });
    LowPass(w, [](double t) { return 2500.0 * std::exp(-t * 2.5) + 120.0; });
    Normalize(w, 0.95);
    Fade(w, 0.002, 0.3);
    return w;
}

Wave CarSkid() {
    Noise n(41);
    Wave w = Make(1.2, [&](double t, int) {
        // The inner sine is divided by its own angular rate so that the pitch swings by exactly 40
        // Hz, between 860 and 940, seven times a second.
        double squeal = std::sin(2 * kPi * (900.0 * t + 40.0 * std::sin(2 * kPi * 7 * t) / (2 * kPi * 7)));
        double rough = n();
        // Rises for 0.05 s, holds until 0.9 s, then falls in a straight line to zero at 1.2 s.
        double env = std::min(1.0, t / 0.05) * (t < 0.9 ? 1.0 : std::max(0.0, 1.0 - (t - 0.9) / 0.3));
        return (0.5 * squeal + 0.6 * rough) * env;
    });
    LowPass(w, [](double) { return 3500.0; });
    Normalize(w, 0.7);
    Fade(w, 0.005, 0.05);
    return w;
}

Wave Rotor() {
    // Loops: 2 s holds exactly 12 blade passes at 6 per second, and the noise
    // bed's envelope repeats with them, so the seam is inaudible.
    Noise n(51);
    Wave w = Make(2.0, [&](double t, int) {
        double blade = std::fmod(t * 6.0, 1.0);
        double thump = std::exp(-blade * 9.0);
        // The 36 Hz tone makes six whole cycles per blade pass, so each thump starts at the same
        // phase.
        return n() * (0.25 + 0.9 * thump) + 0.5 * std::sin(2 * kPi * 36 * t) * thump;
    });
    LowPass(w, [](double) { return 700.0; });
    // No Fade follows, because ramps to silence would be heard as a dip at each repeat.
    Normalize(w, 0.8);
    return w;
}

Wave Button() {
    Wave w = Make(0.09, [](double t, int) {
        // The squared term lifts the pitch from 1200 Hz to 1560 Hz by the end of the clip.
        return std::sin(2 * kPi * (1200.0 * t + 2000.0 * t * t)) * std::exp(-t * 45.0);
    });
    Normalize(w, 0.6);
    Fade(w, 0.002, 0.01);
    return w;
}

// Ten seconds at 96 beats per minute (16 beats): bass, arpeggio and a soft beat,
// in A minor, ending where it starts so it loops.
Wave Music() {
    const double beat = 60.0 / 96.0;
    const double length = 16 * beat;
    // Twelve semitones double the frequency; -4 gives about 174.6 Hz, the F below A3.
    auto hz = [](int semis) { return 220.0 * std::pow(2.0, semis / 12.0); };
    const int roots[4] = {0, -4, -9, -5};  // Am F C G (relative to A3)
    const int chord[3] = {0, 3, 7};
    Noise n(61);
    Wave w = Make(length, [&](double t, int) {
        int bar = static_cast<int>(t / (4 * beat)) % 4;
        int root = roots[bar];
        bool major = bar != 0;
        double inBeat = std::fmod(t, beat);
        // Bass on every beat.
        double bassHz = hz(root - 12);
        double bass = std::sin(2 * kPi * bassHz * t) * std::exp(-inBeat * 3.0) * 0.5;
        // Arpeggio in eighths.
        int eighth = static_cast<int>(t / (beat / 2)) % 8;
        int step = chord[eighth % 3];
        // The chord table holds a minor third, so it is raised by one semitone for the three major
        // bars.
        if (major && step == 3) step = 4;
        double inEighth = std::fmod(t, beat / 2);
        double ah = hz(root + 12 + step);
        double arp = (std::sin(2 * kPi * ah * t) + 0.3 * std::sin(4 * kPi * ah * t)) * std::exp(-inEighth * 6.0) * 0.25;
        // Kick on beats 1 and 3, hat on the off-beats.
        int beatNo = static_cast<int>(t / beat) % 4;
        double kick = (beatNo % 2 == 0) ? std::sin(2 * kPi * 55 * inBeat * (1 - inBeat)) * std::exp(-inBeat * 18.0) * 0.6 : 0;
        // Noise is drawn only during these 30 ms, so the hat's length decides how far the
        // generator advances.
        double hat = (inBeat > beat / 2 && inBeat < beat / 2 + 0.03) ? n() * 0.08 : 0;
        return bass + arp + kick + hat;
    });
    Normalize(w, 0.7);
    Fade(w, 0.005, 0.005);
    return w;
}

// ---- songs: the menu theme and one piece per land of the chapters

enum class Lead { Pluck, Bell, Reed, Saw };

// The songs in main fill this struct by position, so reordering fields silently changes their
// meaning where the types allow it.
struct Song {
    double bpm;
    int key;                 // semitones from A3 (220 Hz)
    int roots[4];            // chord roots of the four bars, from the key
    bool minor[4];           // minor chord per bar
    int bars;                // 8: the progression twice, the second time with the lead up an octave
    Lead lead;
    double kick, snare, hat, pad;  // levels
    bool drive;              // eighth-note bass instead of one per beat
    std::uint32_t seed;
};

// Takes song time t for the phase and age, the time since the note began, for the decay, so each
// note gets a fresh envelope.
double LeadVoice(Lead lead, double hz, double t, double age) {
    double p = 2 * kPi * hz * t;
    switch (lead) {
        case Lead::Pluck: return (std::sin(p) + 0.4 * std::sin(2 * p) + 0.2 * std::sin(3 * p)) * std::exp(-age * 9.0);
        // The second partial is no whole multiple of the first, which gives the metallic ring.
        case Lead::Bell: return (std::sin(p) + 0.5 * std::sin(2.76 * p)) * std::exp(-age * 3.5);
        case Lead::Reed: {
            double vib = std::sin(2 * kPi * 5.5 * t) * 0.004;
            double q = p * (1 + vib);
            return (std::sin(q) + 0.33 * std::sin(3 * q) + 0.2 * std::sin(5 * q)) * std::min(1.0, age * 20) * std::exp(-age * 2.0);
        }
        case Lead::Saw: {
            double v = 0;
            for (int h = 1; h <= 6; ++h) v += std::sin(h * p) / h;
            return v * 0.6 * std::exp(-age * 5.0);
        }
    }
    // Reached only for a value outside the enum.
    return 0;
}

// The melody is fixed before any sample is made; each sample then adds up bass, pad, lead and
// drums from its time. Eight bars at 84 beats per minute last about 22.9 s.
Wave MakeSong(const Song& song) {
    const double beat = 60.0 / song.bpm;
    const double barLen = 4 * beat;
    const double length = song.bars * barLen;
    auto hz = [&](int semis) { return 220.0 * std::pow(2.0, (song.key + semis) / 12.0); };
    // A melody over the chord tones, one note per eighth, fixed by the seed.
    Noise pick(song.seed);
    std::vector<int> melody(static_cast<std::size_t>(song.bars * 8));
    int prev = 0;
    for (auto& m : melody) {
        // A draw of 0.2 maps to 0.6, times 5 is 3, so the step is 1. The clamp below keeps the
        // walk within the six entries of the tones table.
        int step = static_cast<int>((pick() * 0.5 + 0.5) * 5) - 2;  // -2..2 chord steps
        prev = std::clamp(prev + step, 0, 5);
        // A rest leaves prev in place, so the walk goes on from there after the pause.
        m = (pick() > 0.55) ? -1 : prev;  // rests give it air
    }
    // A separate generator keeps the melody independent of how much noise the drums use.
    Noise n(song.seed + 7);
    Wave w = Make(length, [&](double t, int) {
        int barNo = static_cast<int>(t / barLen);
        int bar = barNo % 4;
        int root = song.roots[bar];
        int third = song.minor[bar] ? 3 : 4;
        const int tones[6] = {0, third, 7, 12, 12 + third, 19};
        double inBeat = std::fmod(t, beat);
        int beatNo = static_cast<int>(t / beat) % 4;
        double v = 0;
        // Bass.
        double bassAge = song.drive ? std::fmod(t, beat / 2) : inBeat;
        // Two octaves below the chord: with key and root 0 this is 55 Hz. The driven bass decays
        // faster because its notes are half as long.
        v += 0.45 * std::sin(2 * kPi * hz(root - 24) * t) * std::exp(-bassAge * (song.drive ? 7.0 : 2.5));
        // Pad: the chord, soft and slowly breathing.
        if (song.pad > 0) {
            double pad = 0;
            for (int k : {0, third, 7}) pad += std::sin(2 * kPi * hz(root + k) * t) + 0.2 * std::sin(4 * kPi * hz(root + k) * t);
            double inBar = std::fmod(t, barLen);
            // The 0.4 s rise at each bar softens the chord change, and the slow sine makes one
            // cycle per bar, so it starts and ends the bar at the same level.
            v += song.pad * 0.08 * pad * std::min(1.0, inBar / 0.4) * (0.8 + 0.2 * std::sin(2 * kPi * t / barLen));
        }
        // Lead.
        int eighth = static_cast<int>(t / (beat / 2));
        int note = melody[static_cast<std::size_t>(eighth) % melody.size()];
        if (note >= 0) {
            double age = std::fmod(t, beat / 2);
            int octave = barNo >= 4 ? 12 : 0;
            v += 0.22 * LeadVoice(song.lead, hz(root + tones[note] + octave), t, age);
        }
        // Drums: kick on 1 and 3, snare on 2 and 4, hats on the off-beats.
        if (beatNo % 2 == 0) v += song.kick * std::sin(2 * kPi * 55 * inBeat * (1 - inBeat)) * std::exp(-inBeat * 18.0);
        // Noise is drawn even at a snare level of 0, so changing that level does not alter the
        // hats.
        if (beatNo % 2 == 1) v += song.snare * n() * std::exp(-inBeat * 22.0);
        double off = std::fmod(t, beat / 2);
        if (static_cast<int>(t / (beat / 2)) % 2 == 1 && off < 0.03) v += song.hat * n();
        return v;
    });
    LowPass(w, [](double) { return 6000.0; });
    Normalize(w, 0.6);
    Fade(w, 0.005, 0.005);
    return w;
}

// Quiet wind for the levels' air: low-passed noise with slow gusts; loops.
Wave Wind() {
    Noise n(71);
    const double length = 6.0;
    Wave w = Make(length, [&](double t, int) {
        // One and three whole cycles fit the six seconds, so the gust level meets itself at the
        // loop point. It stays between about 0.23 and 0.87.
        double gust = 0.55 + 0.3 * std::sin(2 * kPi * t / length) + 0.15 * std::sin(2 * kPi * 3 * t / length);
        return n() * gust;
    });
    LowPass(w, [](double) { return 500.0; });
    Normalize(w, 0.35);
    return w;
}

}  // namespace

// Returns 2 for wrong arguments, 1 when at least one file failed and 0 otherwise. The output
// folder must already exist, since opening a file does not create it.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    // The whole array is built before the first file is written, so all the clips are in memory at
    // once.
    struct Out {
        const char* name;
        Wave wave;
    } outs[] = {
        {"Shot", Gunshot(0.6, 70, 9000, 1)},
        {"EnemyFire", Gunshot(0.45, 110, 5000, 2)},
        {"Reload", Reload()},
        {"Hit", Hit()},
        {"Pain", Pain()},
        {"Explosion", Explosion()},
        {"CarSkid", CarSkid()},
        {"Rotor", Rotor()},
        {"MusicLoop", Music()},
        {"Button", Button()},
        {"Wind", Wind()},
        // bpm, key, roots, minor, bars, lead, kick, snare, hat, pad, drive, seed
        {"MenuTheme", MakeSong({84, 5, {0, -4, 3, -2}, {true, false, false, false}, 8, Lead::Bell, 0.25, 0.0, 0.04, 1.0, false, 81})},
        {"LevelCoast", MakeSong({100, 0, {0, -2, -4, -5}, {true, false, false, false}, 8, Lead::Pluck, 0.45, 0.12, 0.07, 0.5, false, 82})},
        {"LevelDesert", MakeSong({92, 7, {0, -2, -4, -5}, {true, false, false, false}, 8, Lead::Reed, 0.5, 0.15, 0.05, 0.4, false, 83})},
        {"LevelJungle", MakeSong({112, -2, {0, 5, 3, -2}, {true, true, false, false}, 8, Lead::Pluck, 0.55, 0.2, 0.09, 0.3, true, 84})},
        {"LevelSnow", MakeSong({76, 3, {0, -4, 3, -2}, {true, false, false, false}, 8, Lead::Bell, 0.35, 0.08, 0.03, 1.0, false, 85})},
        {"LevelCity", MakeSong({120, -4, {0, -4, 3, -2}, {true, false, false, false}, 8, Lead::Saw, 0.6, 0.25, 0.1, 0.3, true, 86})},
    };
    int failures = 0;
    for (const auto& o : outs) {
        std::string path = dir + "/" + o.name + ".wav";
        if (!WriteWav(path, o.wave)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            // A failed file is counted and the loop goes on, so the remaining clips are still
            // tried.
            ++failures;
        } else {
            std::printf("%s  %.2f s\n", path.c_str(), static_cast<double>(o.wave.size()) / kRate);
        }
    }
    return failures ? 1 : 0;
}
