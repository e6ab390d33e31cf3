#!/usr/bin/env bash
# Makes the showcase's two binary assets from nothing but sox, lame and
# ImageMagick: the music (data/music/theme.mp3) and the logo texture
# (data/textures/logo.png). Both are committed; run this only to change them.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rate=44100

# 120 beats a minute: a beat is 0.5 s, a chord lasts two bars (4 s).
# Progression: Am F C G, played three times, then a closing A minor.
chords=("A3 C4 E4" "F3 A3 C4" "C4 E4 G4" "G3 B3 D4")
roots=(A1 F1 C2 G1)
arps=("A4 C5 E5 A5" "F4 A4 C5 F5" "C5 E5 G5 C6" "G4 B4 D5 G5")

tone() {  # tone OUT SECONDS TYPE NOTE GAIN FADE_OUT
  sox -q -n -r $rate -c 1 "$1" synth "$2" "$3" "$4" gain "$5" fade q 0.01 "$2" "$6"
}

# One drum bar: kick on every beat, hi-hat between the beats.
sox -q -n -r $rate -c 1 "$work/kick.wav" synth 0.3 sine 160-45 gain -2 fade q 0.002 0.3 0.25
sox -q -n -r $rate -c 1 "$work/hat.wav" synth 0.06 whitenoise highpass 7000 gain -14 fade q 0.001 0.06 0.05
sox -q "$work/kick.wav" -p pad 0 0.2 | sox -q - "$work/kick_beat.wav" trim 0 0.5
sox -q "$work/hat.wav" -p pad 0.25 0.19 | sox -q - "$work/hat_beat.wav" trim 0 0.5
sox -q -m "$work/kick_beat.wav" "$work/hat_beat.wav" "$work/beat.wav"
sox -q "$work/beat.wav" "$work/drums_4s.wav" repeat 7

segments_pad=()
segments_bass=()
segments_arp=()
for i in 0 1 2 3; do
  # Pad: three detuned saw voices per chord note, softened and widened.
  voices=()
  for note in ${chords[$i]}; do
    tone "$work/v_${i}_${note}_a.wav" 4 sawtooth "$note" -18 0.6
    tone "$work/v_${i}_${note}_b.wav" 4 sawtooth "${note}+8" -20 0.6
    voices+=("$work/v_${i}_${note}_a.wav" "$work/v_${i}_${note}_b.wav")
  done
  sox -q -m "${voices[@]}" "$work/pad_$i.wav" lowpass 1800 fade q 0.4 4 0.8
  # Bass: eighth notes on the root.
  tone "$work/b_$i.wav" 0.25 square "${roots[$i]}" -16 0.2
  sox -q "$work/b_$i.wav" "$work/bass_$i.wav" lowpass 600 repeat 15
  # Arpeggio: sixteenth notes up the chord.
  notes=()
  for note in ${arps[$i]}; do
    tone "$work/a_${i}_${note}.wav" 0.125 triangle "$note" -20 0.1
    notes+=("$work/a_${i}_${note}.wav")
  done
  sox -q "${notes[@]}" "$work/arp1_$i.wav"
  sox -q "$work/arp1_$i.wav" "$work/arp_$i.wav" repeat 7
  segments_pad+=("$work/pad_$i.wav")
  segments_bass+=("$work/bass_$i.wav")
  segments_arp+=("$work/arp_$i.wav")
done

# Three rounds of the progression (48 s): pad alone at first, bass and drums
# from the second chord, the arpeggio in the middle round.
silence="$work/silence_4s.wav"
sox -q -n -r $rate -c 1 "$silence" trim 0 4
pad=() bass=() drums=() arp=()
for round in 0 1 2; do
  for i in 0 1 2 3; do
    pad+=("${segments_pad[$i]}")
    if ((round == 0 && i == 0)); then bass+=("$silence") drums+=("$silence"); else
      bass+=("${segments_bass[$i]}") drums+=("$work/drums_4s.wav"); fi
    if ((round >= 1)); then arp+=("${segments_arp[$i]}"); else arp+=("$silence"); fi
  done
done
sox -q "${pad[@]}" "$work/pad.wav" reverb 60 50 80
sox -q "${bass[@]}" "$work/bass.wav"
sox -q "${drums[@]}" "$work/drums.wav"
sox -q "${arp[@]}" "$work/arp.wav" echo 0.8 0.7 250 0.3
sox -q -m -v 1.6 "$work/pad.wav" -v 0.9 "$work/bass.wav" -v 0.8 "$work/drums.wav" -v 0.7 "$work/arp.wav" \
  "$work/mix.wav" trim 0 47 fade t 1 47 3 norm -1
lame --quiet -m m -b 56 --resample 44.1 "$work/mix.wav" data/music/theme.mp3

# The logo: the name in bold letters over a warm gradient, 512x256 RGB.
convert -size 512x256 gradient:'#1a0b2e-#ff7a18' \
  \( -size 512x256 xc:none -font DejaVu-Sans-Bold -pointsize 84 -fill white \
     -stroke '#2b1055' -strokewidth 4 -gravity center -annotate +0-10 'KESTRUNE' \
     -stroke none -font DejaVu-Sans -pointsize 26 -fill '#ffe8c8' -annotate +0+62 'demo engine' \) \
  -composite -type TrueColor PNG24:data/textures/logo.png
echo "made data/music/theme.mp3 ($(stat -c %s data/music/theme.mp3) bytes) and data/textures/logo.png"
