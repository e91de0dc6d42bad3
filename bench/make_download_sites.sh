#!/bin/sh
# make_download_sites.sh DIR FRAGMENTS MP4_MIB
# Writes the benchmark's two download sites into DIR: hls/master.m3u8, one
# small variant of FRAGMENTS one-second fragments (one picture file, linked
# under every fragment's name), and mp4/big.mp4, a direct file of MP4_MIB
# MiB (its content is never looked at, so it is a hole of zeros).
set -eu

if [ "$#" -ne 3 ]; then
  echo "usage: $0 DIR FRAGMENTS MP4_MIB" >&2
  exit 2
fi
dir=$1
fragments=$2
mib=$3
mkdir -p "$dir/hls" "$dir/mp4"
cd "$dir/hls"

ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=size=320x180:rate=25:duration=1" \
  -c:v libx264 -preset ultrafast -profile:v baseline -pix_fmt yuv420p -g 25 -an \
  -f mpegts fragment.ts

{
  echo "#EXTM3U"
  echo "#EXT-X-VERSION:3"
  echo "#EXT-X-TARGETDURATION:1"
  echo "#EXT-X-PLAYLIST-TYPE:VOD"
  echo "#EXT-X-MEDIA-SEQUENCE:0"
  i=0
  while [ "$i" -lt "$fragments" ]; do
    ln -sf fragment.ts "fragment_$i.ts"
    echo "#EXTINF:1.000,"
    echo "fragment_$i.ts"
    i=$((i + 1))
  done
  echo "#EXT-X-ENDLIST"
} > video.m3u8

cat > master.m3u8 <<'PLAYLIST'
#EXTM3U
#EXT-X-VERSION:3
#EXT-X-STREAM-INF:BANDWIDTH=300000,RESOLUTION=320x180,CODECS="avc1.42c00d"
video.m3u8
PLAYLIST

truncate -s "${mib}M" "$dir/mp4/big.mp4"
