#!/usr/bin/perl
# SPDX-License-Identifier: MIT
# Whether the X display DISPLAY names answers: opens the connection as Xlib would and sends the
# X11 connection setup, with the MIT-MAGIC-COOKIE-1 of XAUTHORITY (else ~/.Xauthority) that
# matches the display, and reads the server's first reply. Needs nothing but perl-base, which
# every Debian and Ubuntu system has, so run.sh asks before it installs anything.
# Display names: :N[.S], unix:N, HOST:N (TCP port 6000+N), [IPV6]:N, PROTOCOL/HOST:N (unix, tcp,
# inet, inet6). Like Xlib, :N tries the abstract socket, then /tmp/.X11-unix/XN, then TCP on
# localhost. A socket's path is no display name for this system's Xlib, nor here.
# Exit status: 0 the server accepted the connection; 1 nothing answered (no server, refused, no
# reply within 5 s); 2 the server answered and refused the connection (its reason on standard
# output); 3 DISPLAY is not a display name. Usage: xprobe.pl [DISPLAY]
use strict;
use warnings;
use IO::Select;
use IO::Socket::IP;
use IO::Socket::UNIX;
use POSIX qw(uname);
use Socket qw(inet_pton AF_INET AF_INET6);

my $LIMIT = 5;    # seconds for the connection and the first reply together
my $deadline = time + $LIMIT;
my $name = @ARGV ? $ARGV[0] : ($ENV{DISPLAY} // '');

# Parses the name into (protocol, host, display number).
my ($protocol, $host, $number) = ('', '', undef);
if ($name =~ m{^(?:([a-z0-9]+)/)?(\[[0-9a-fA-F:.]+\]|[^:/]*):(\d+)(?:\.\d+)?$}) {
    ($protocol, $host, $number) = ($1 // '', $2, $3);
    $host =~ s/^\[(.*)\]$/$1/;
    exit 3 if $protocol ne '' && $protocol !~ /^(unix|tcp|inet|inet6)$/;
} else {
    exit 3;    # empty, DECnet's HOST::N, or not a display name at all
}

sub remaining { my $t = $deadline - time; return $t > 0 ? $t : 0.1 }

my ($sock, $local);
{
    my $unix = $protocol eq 'unix' || ($protocol eq '' && ($host eq '' || $host eq 'unix'));
    if ($unix) {
        for my $p ("\0/tmp/.X11-unix/X$number", "/tmp/.X11-unix/X$number") {
            $sock = IO::Socket::UNIX->new(Type => SOCK_STREAM(), Peer => $p) and last;
        }
        $local = 1;
    }
    # :N falls back to TCP on localhost, as Xlib does; unix:N and unix/...:N do not.
    if (!$sock && ($protocol ne 'unix' && !($host eq 'unix' && $protocol eq ''))) {
        my $h = $host eq '' ? 'localhost' : $host;
        $sock = IO::Socket::IP->new(PeerHost => $h, PeerPort => 6000 + $number,
                                    Type => SOCK_STREAM(), Timeout => remaining());
        $local = $sock && ($sock->peerhost =~ /^(127\.|::1$|::ffff:127\.)/) ? 1 : 0;
    }
}
exit 1 unless $sock;

# The cookie: Xauthority records are (family, address, display number, name, data), each
# field but the family a 16-bit big-endian length and its bytes. Local connections go by the
# host name (family 256), TCP ones by the address (0 IPv4, 6 IPv6); 65535 matches any.
my ($family, $address) = (256, (uname())[1]);
if (!$local) {
    my $ip = $sock->peerhost;
    if ($ip =~ /:/) { ($family, $address) = (6, inet_pton(AF_INET6, $ip)) }
    else { ($family, $address) = (0, inet_pton(AF_INET, $ip)) }
}
my ($auth_name, $auth_data) = ('', '');
my $file = $ENV{XAUTHORITY} // (defined $ENV{HOME} ? "$ENV{HOME}/.Xauthority" : undef);
if (defined $file && open(my $fh, '<:raw', $file)) {
    local $/;
    my $all = <$fh> // '';
    close $fh;
    my $at = 0;
    my $field = sub {
        return undef if $at + 2 > length $all;
        my $n = unpack('n', substr($all, $at, 2));
        return undef if $at + 2 + $n > length $all;
        my $v = substr($all, $at + 2, $n);
        $at += 2 + $n;
        return $v;
    };
    while ($at + 2 <= length $all) {
        my $f = unpack('n', substr($all, $at, 2));
        $at += 2;
        my ($a, $num, $n, $d) = ($field->(), $field->(), $field->(), $field->());
        last unless defined $d;
        next unless $n eq 'MIT-MAGIC-COOKIE-1';
        next unless $f == 65535 || ($f == $family && $a eq $address);
        next unless $num eq '' || $num eq $number;
        ($auth_name, $auth_data) = ($n, $d);
        last;
    }
}

# The setup request (little-endian), each string padded to four bytes.
my $pad = sub { my $s = shift; return $s . ("\0" x ((4 - length($s) % 4) % 4)) };
my $request = pack('a1 x v v v v x2', 'l', 11, 0, length $auth_name, length $auth_data)
    . $pad->($auth_name) . $pad->($auth_data);
$sock->blocking(0);
my $sel = IO::Select->new($sock);
my $sent = 0;
while ($sent < length $request) {
    exit 1 unless IO::Select->select(undef, $sel, undef, remaining());
    my $n = syswrite($sock, $request, length($request) - $sent, $sent);
    exit 1 unless defined $n || $!{EAGAIN};
    $sent += $n // 0;
}

# The reply: status (0 failed, 1 success, 2 authenticate), for a refusal the reason's length,
# then after 8 bytes the reason.
my $reply = '';
sub fill {
    my $want = shift;
    while (length $reply < $want) {
        return 0 if time >= $deadline && !IO::Select->select($sel, undef, undef, 0);
        return 0 unless IO::Select->select($sel, undef, undef, remaining());
        my $n = sysread($sock, $reply, 4096, length $reply);
        return 0 if defined $n && $n == 0;
        return 0 unless defined $n || $!{EAGAIN};
    }
    return 1;
}
exit 1 unless fill(8);
my $status = ord(substr($reply, 0, 1));
exit 0 if $status == 1;
my $why = 'the connection was refused';
if ($status == 0) {
    my $n = ord(substr($reply, 1, 1));
    $why = substr($reply, 8, $n) if fill(8 + $n) && $n > 0;
} elsif ($status == 2) {
    my $n = 4 * unpack('v', substr($reply, 6, 2));
    $why = substr($reply, 8, $n) if fill(8 + $n) && $n > 0;
}
$why =~ s/[\0\s]+$//;
$why =~ s/[^\x20-\x7e]/?/g;
print "$why\n";
exit 2;
