#!/usr/bin/env python3
"""Writes the malformed and edge-case WAV files of corpus/ (run from this
folder). A name starting with "load-" is a file the game loads; "refuse-" one
it refuses."""
import struct

def chunk(tag, payload, size=None, pad=True):
    size = len(payload) if size is None else size
    body = tag + struct.pack('<I', size) + payload
    if pad and len(payload) % 2:
        body += b'\0'
    return body

def riff(form, *chunks, size=None):
    body = form + b''.join(chunks)
    return b'RIFF' + struct.pack('<I', len(body) if size is None else size) + body

def fmt(tag=1, channels=1, rate=22050, bits=16, align=None, extra=b''):
    align = channels * bits // 8 if align is None else align
    return chunk(b'fmt ', struct.pack('<HHIIHH', tag, channels, rate, rate * align, align, bits) + extra)

tone = bytes((i * 37) & 0xFF for i in range(200))
data = chunk(b'data', tone)

files = {
    'load-mono16.wav': riff(b'WAVE', fmt(), data),
    'load-stereo8-odd-size.wav': riff(b'WAVE', fmt(channels=2, bits=8), chunk(b'data', tone[:77])),
    'load-fmt18-cbsize.wav': riff(b'WAVE', fmt(extra=b'\0\0'), data),
    'load-odd-junk-before-fmt.wav': riff(b'WAVE', chunk(b'junk', b'abc'), fmt(), data),
    'load-list-before-fmt.wav': riff(b'WAVE', chunk(b'LIST', b'INFOISFT' + struct.pack('<I', 4) + b'gon\0'), fmt(), data),
    'load-junk-between.wav': riff(b'WAVE', fmt(), chunk(b'fact', b'\x10\0\0\0'), data),
    'load-riff-size-near-4g.wav': riff(b'WAVE', fmt(), data, size=0xFFFFFFFF),
    'refuse-riff-size-short.wav': riff(b'WAVE', fmt(), data, size=4 + 24),
    'refuse-empty.wav': b'',
    'refuse-not-riff.wav': b'This is not a sound file at all.\n',
    'refuse-truncated-riff-header.wav': b'RIFF\x10\0',
    'refuse-riff-without-form.wav': b'RIFF\x00\x00\x00\x00',
    'refuse-wrong-form.wav': riff(b'AVI ', fmt(), data),
    'refuse-truncated-chunk-header.wav': riff(b'WAVE', b'fmt \x10\0'),
    'refuse-no-fmt.wav': riff(b'WAVE', data),
    'refuse-data-before-fmt.wav': riff(b'WAVE', data, fmt()),
    'refuse-fmt-last-chunk.wav': riff(b'WAVE', fmt()),
    'refuse-fmt-size-past-end.wav': riff(b'WAVE', chunk(b'fmt ', struct.pack('<HHIIHH', 1, 1, 22050, 44100, 2, 16), size=1000)),
    'refuse-fmt-8-bytes.wav': riff(b'WAVE', chunk(b'fmt ', struct.pack('<HHI', 1, 1, 22050)), data),
    'refuse-fmt-inside-list.wav': riff(b'WAVE', chunk(b'LIST', b'wavl' + fmt()), data),
    'refuse-adpcm.wav': riff(b'WAVE', fmt(tag=2, bits=4, align=256, extra=b'\x20\0' + bytes(32)), data),
    'refuse-extensible.wav': riff(b'WAVE', fmt(tag=0xFFFE, extra=b'\x16\0' + bytes(22)), data),
    'refuse-no-channels.wav': riff(b'WAVE', fmt(channels=0, align=2), data),
    'refuse-six-channels.wav': riff(b'WAVE', fmt(channels=6), data),
    'refuse-24-bit.wav': riff(b'WAVE', fmt(bits=24), data),
    'refuse-zero-rate.wav': riff(b'WAVE', fmt(rate=0), data),
    'refuse-wrong-block-align.wav': riff(b'WAVE', fmt(align=3), data),
    'refuse-zero-data.wav': riff(b'WAVE', fmt(), chunk(b'data', b'')),
    'refuse-tiny-data.wav': riff(b'WAVE', fmt(), chunk(b'data', b'\1\2')),
    'refuse-data-size-past-end.wav': riff(b'WAVE', fmt(), chunk(b'data', tone[:10], size=100000)),
    'refuse-data-size-near-4g.wav': riff(b'WAVE', fmt(), chunk(b'data', tone[:10], size=0xFFFFFFF0)),
    'refuse-data-size-ffffffff.wav': riff(b'WAVE', fmt(), chunk(b'data', tone[:10], size=0xFFFFFFFF)),
    'refuse-data-size-2g.wav': riff(b'WAVE', fmt(), chunk(b'data', tone[:10], size=0x80000000)),
    'refuse-junk-size-near-4g.wav': riff(b'WAVE', chunk(b'junk', b'xx', size=0xFFFFFFFE), fmt(), data),
    'refuse-fmt-size-near-4g.wav': riff(b'WAVE', chunk(b'fmt ', struct.pack('<HHIIHHH', 1, 1, 22050, 44100, 2, 16, 0), size=0xFFFFFFFB), data),
}

for name, content in files.items():
    with open('corpus/' + name, 'wb') as out:
        out.write(content)
