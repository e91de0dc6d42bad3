#!/bin/sh
# Writes a small HLS site into <dir>: a 4-second test picture as two
# video-only variants (640x360, 1280x720) and two audio renditions whose
# tones differ (English 440 Hz, German 880 Hz), so a test can hear which
# one a download kept; master.m3u8 ties them together.
set -eu

if [ "$#" -ne 1 ]; then
  echo "usage: $0 <dir>" >&2
  exit 2
fi
dir=$1
mkdir -p "$dir"
cd "$dir"

seconds=4
# One keyframe a second lets the muxer cut 1-second segments.
hls="-f hls -hls_time 1 -hls_playlist_type vod -hls_flags independent_segments"

# video <name> <size> <level> <bitrate>
video() {
  # shellcheck disable=SC2086  # $hls is a list of options
  ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=size=$2:rate=25:duration=$seconds" \
    -c:v libx264 -preset ultrafast -profile:v baseline -level "$3" -pix_fmt yuv420p \
    -b:v "$4" -g 25 -keyint_min 25 -sc_threshold 0 -an \
    $hls -hls_segment_filename "$1_%d.ts" "$1.m3u8"
}

# audio <name> <frequency>
audio() {
  # shellcheck disable=SC2086
  ffmpeg -nostdin -v error -y -f lavfi -i "sine=frequency=$2:sample_rate=44100:duration=$seconds" \
    -c:a aac -b:a 64k -ac 1 -vn \
    $hls -hls_segment_filename "$1_%d.ts" "$1.m3u8"
}

video video_360 640x360 3.0 300k
video video_720 1280x720 3.1 700k
audio audio_en 440
audio audio_de 880

# Baseline profile with constraint flags 0xC0: avc1.42C0 plus the level in hex.
cat > master.m3u8 <<'EOF'
#EXTM3U
#EXT-X-VERSION:3
#EXT-X-INDEPENDENT-SEGMENTS
#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID="aud",LANGUAGE="en",NAME="English",DEFAULT=YES,AUTOSELECT=YES,URI="audio_en.m3u8"
#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID="aud",LANGUAGE="de",NAME="German",DEFAULT=NO,AUTOSELECT=YES,URI="audio_de.m3u8"
#EXT-X-STREAM-INF:BANDWIDTH=700000,RESOLUTION=640x360,CODECS="avc1.42c01e,mp4a.40.2",AUDIO="aud"
video_360.m3u8
#EXT-X-STREAM-INF:BANDWIDTH=1600000,RESOLUTION=1280x720,CODECS="avc1.42c01f,mp4a.40.2",AUDIO="aud"
video_720.m3u8
EOF
