# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the two-network tests: two homes that cannot reach each other
# and a club in a third network between them. The caller names the three
# namespaces ($club, $home1, $home2) and keeps the arrays namespaces=() and
# pids=() for its clean-up; make_homes SUBNET (such as 10.241) makes them:
# home1 SUBNET.1.2 <-> club SUBNET.1.1, home2 SUBNET.2.2 <-> club SUBNET.2.1,
# each home's default route through the club, which forwards nothing.

in_ns() { local n="$1"; shift; ip netns exec "$n" "$@"; }

make_homes() {  # SUBNET
  local n
  for n in "$club" "$home1" "$home2"; do
    ip netns add "$n"
    namespaces+=("$n")
    in_ns "$n" ip link set lo up
  done
  in_ns "$club" sysctl -q -w net.ipv4.ip_forward=0
  club_addr1=$1.1.1 home1_addr=$1.1.2
  club_addr2=$1.2.1 home2_addr=$1.2.2
  link_home "$home1" 1 "$home1_addr" "$club_addr1"
  link_home "$home2" 2 "$home2_addr" "$club_addr2"
}

link_home() {  # HOME NUMBER HOME-ADDRESS CLUB-ADDRESS
  # "uplink" in the home, "homeN" in the club.
  ip link add name uplink netns "$1" type veth peer name "home$2" netns "$club"
  in_ns "$1" ip addr add "$3/24" dev uplink
  in_ns "$1" ip link set uplink up
  in_ns "$1" ip route add default via "$4"
  in_ns "$club" ip addr add "$4/24" dev "home$2"
  in_ns "$club" ip link set "home$2" up
}
